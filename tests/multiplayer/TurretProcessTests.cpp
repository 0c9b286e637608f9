// The networked turrets between real programs: the built spacetd-server and three headless
// spacetd processes in a warp-gate match for three. The host buys a turret in the match's shop
// (its model changes for everyone), raises its damage twice and the station's hull once and, on a
// fresh profile, dresses it in a starter skin; the guest raises its fire rate; a bot holds the
// third place until a late joiner takes it. The late joiner sees the same turret models, levels
// and skins and the same station levels as the host; so does the guest after its process was
// paused past the time-out and it rejoined.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <thread>

#include "multiplayer/GameProcess.h"
#include "platform/net/ServerProcess.h"

namespace spacetd::mptest {
namespace {

const std::string kGame = SPACETD_BINARY_DIR "/spacetd";
const std::string kServer = SPACETD_BINARY_DIR "/spacetd-server";

/// What one "turrets print" showed: each spot's model, levels and skin, and the station's levels.
struct TurretView {
  std::map<int, std::string> spots;
  std::string station;
};

/// The `n`th "turrets print" block of a run (0 first), parsed.
TurretView ViewAt(const std::string& output, int n) {
  TurretView view;
  std::regex block("((turret: [^\\n]*\\n)*)inventory:[^\\n]*\\npurse: [^\\n]*(station hull \\d+ repair \\d+)");
  std::regex line("turret: spot (\\d+) (.*) levels ([0-9,]+) skin (\\d+)");
  int index = 0;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), block); it != std::sregex_iterator(); ++it, ++index) {
    if (index != n) continue;
    std::string turrets = (*it)[1].str();
    for (auto t = std::sregex_iterator(turrets.begin(), turrets.end(), line); t != std::sregex_iterator(); ++t)
      view.spots[std::stoi((*t)[1].str())] = (*t)[2].str() + " levels " + (*t)[3].str() + " skin " + (*t)[4].str();
    view.station = (*it)[3].str();
  }
  return view;
}

class TurretProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGame) || !std::filesystem::exists(kServer)) GTEST_SKIP() << "programs not built";
    dir_ = std::filesystem::temp_directory_path() / ("spacetd-turrets-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(server_.Start(kServer));
    port_ = server_.WaitFor(std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"), 5000);
    ASSERT_FALSE(port_.empty()) << server_.Output();
    std::string regions = (dir_ / "regions.txt").string();
    std::ofstream(regions) << "eu 127.0.0.1:" << port_ << "\n";
    setenv("SPACETD_REGIONS", regions.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SPACETD_REGIONS");
    if (server_.Alive()) server_.Terminate(3000);
    std::filesystem::remove_all(dir_);
  }

  std::unique_ptr<GameProcess> Play(const std::string& name, const std::string& nick, const std::string& body) {
    std::string script = "mp realtime\nmp connect 127.0.0.1 " + port_ + " " + nick + "\nmp wait 10 connected\n" + body;
    std::string path = (dir_ / (name + ".txt")).string();
    std::ofstream(path) << script;
    auto game = std::make_unique<GameProcess>();
    EXPECT_TRUE(game->Start({kGame, "--headless", "--scene", "0", "--script", path, "--data-dir", (dir_ / name).string()}));
    return game;
  }

  std::filesystem::path dir_;
  std::string port_;
  engine::nettest::ServerProcess server_;
};

constexpr const char* kJoin = "mp lobby\nmp wait 10 rooms\nmp join\nmp wait 10 room\n";

TEST_F(TurretProcessTest, ALateJoinerAndARejoinerSeeTheHostsTurretsLevelsSkinsAndStation) {
  auto host = Play("host", "Alpha", R"(mp create 2 3 1
mp wait 10 room
mp ready
mp wait 20 players 2
mp wait 20 ready
mp start
mp wait 20 started
turrets money 20000 2000
tap Match/Hud/Shop
frames 2
tap Match/Shop/List/Viewport/Content/Scattergun
tap Match/Shop/Details/Buy
tap Match/Shop/Popup/Replace/Yes
frames 3
tap Match/Shop/Close
tap Match/Hud/Upgrades
frames 2
turrets row 1
turrets row 1
tap Match/Upgrade/Switch/Station
frames 2
turrets row 10
tap Match/Upgrade/Switch/Left
frames 2
tap Match/Upgrade/Skins
frames 2
tap Match/Upgrade/SkinsView/Skins/Steel
frames 2
tap Match/Upgrade/SkinsView/Apply
frames 2
tap Match/Upgrade/Close
frames 30
turrets print
mp wait 60 players 3
wait 5
turrets print
mp wait 90 inactive 2
mp wait 60 active 2
wait 5
turrets print
wait 2
)");
  auto guest = Play("guest", "Bravo", std::string(kJoin) + R"(mp ready
mp wait 30 started
tap Match/Hud/Upgrades
frames 2
turrets row 6
tap Match/Upgrade/Close
frames 30
turrets print
mp wait 60 players 3
wait 5
turrets print
mp wait 90 reconnecting
mp wait 60 rejoined
wait 4
turrets print
wait 3
)");
  ASSERT_FALSE(host->WaitFor(std::regex("(station hull 1 repair 0)"), 60000).empty()) << host->Output();
  ASSERT_FALSE(guest->WaitFor(std::regex("turret: spot 1 Twin Blaster levels 0,0,0,0,0,0,(1),"), 30000).empty())
      << guest->Output();

  auto late = Play("late", "Charlie", std::string(kJoin) + R"(mp wait 20 scene 2
mp wait 20 started
wait 4
turrets print
wait 1
)");
  EXPECT_EQ(late->Wait(60000), 0) << late->Output();
  ASSERT_FALSE(guest->WaitFor(std::regex("(purse)[\\s\\S]*purse"), 20000).empty()) << guest->Output();

  // Paused past the server's and its own time-outs, the guest loses the connection and rejoins.
  guest->Signal(SIGSTOP);
  ASSERT_FALSE(host->WaitFor(std::regex("mp: (inactive) 2"), 30000).empty()) << host->Output();
  std::this_thread::sleep_for(std::chrono::seconds(11));
  guest->Signal(SIGCONT);
  EXPECT_EQ(guest->Wait(90000), 0) << guest->Output();
  EXPECT_EQ(host->Wait(30000), 0) << host->Output();
  if (std::getenv("SPACETD_MATCH_DUMP"))
    std::cout << "--- host\n" << host->Output() << "--- guest\n" << guest->Output() << "--- late\n" << late->Output();

  const TurretView hostAfterLate = ViewAt(host->Output(), 1);
  ASSERT_EQ(hostAfterLate.spots.size(), 3u) << host->Output();
  // A fresh profile: the host wears a starter skin, Steel, the catalogue's fourth.
  EXPECT_EQ(hostAfterLate.spots.at(0), "Scattergun levels 0,2,0,0,0,0,0,0,0,0 skin 4") << host->Output();
  EXPECT_EQ(hostAfterLate.station, "station hull 1 repair 0");
  const TurretView lateView = ViewAt(late->Output(), 0);
  EXPECT_EQ(lateView.spots, hostAfterLate.spots) << late->Output();
  EXPECT_EQ(lateView.station, hostAfterLate.station) << late->Output();
  EXPECT_EQ(ViewAt(guest->Output(), 1).spots, hostAfterLate.spots) << guest->Output();

  const TurretView hostAfterRejoin = ViewAt(host->Output(), 2);
  const TurretView rejoined = ViewAt(guest->Output(), 2);
  EXPECT_EQ(rejoined.spots, hostAfterRejoin.spots) << guest->Output() << host->Output();
  EXPECT_EQ(rejoined.station, hostAfterRejoin.station) << guest->Output();
  EXPECT_EQ(rejoined.spots.at(1), "Twin Blaster levels 0,0,0,0,0,0,1,0,0,0 skin 0") << guest->Output();
}

}  // namespace
}  // namespace spacetd::mptest
