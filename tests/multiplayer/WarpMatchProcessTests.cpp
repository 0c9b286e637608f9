// The warp-gate match played by real programs through the lobby screens: the built
// spacetd-server and headless spacetd processes. Two players and a bot play Warp gates (3): the
// master upgrades the station, a third player joins mid-match and takes the bot's place, the
// second player's process is paused past the time-outs and rejoins, and the gates and then the
// ships are destroyed to one victory that every peer shows alike, with the second player's shots
// and hits as the master counted them. A second run loses the station
// and shows exactly one defeat everywhere. The late joiner and the rejoiner must show, within a
// second, the gates' health, enemy ids, station levels and turrets the master showed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>
#include <vector>

#include "multiplayer/GameProcess.h"
#include "platform/net/ServerProcess.h"

namespace spacetd::mptest {
namespace {

const std::string kGame = SPACETD_BINARY_DIR "/spacetd";
const std::string kServer = SPACETD_BINARY_DIR "/spacetd-server";

/// One "sync: ..." line of a peer.
struct SyncLine {
  double time = 0;
  std::string gates, ids, levels, turrets;
  size_t at = 0;  // where in the output it stands
};

std::vector<SyncLine> SyncLines(const std::string& output) {
  std::vector<SyncLine> lines;
  std::regex line(
      "sync: t ([0-9.]+) gates ([0-9,]+) ids ([0-9,\\-]+) station -?[0-9]+ (hull -?[0-9]+ repair -?[0-9]+) turrets ([0-9a-z:,\\-]+)");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    lines.push_back({std::stod((*it)[1]), (*it)[2], (*it)[3], (*it)[4], (*it)[5], static_cast<size_t>(it->position())});
  return lines;
}

/// The peer's lines from output position `from` on that fall in its first second there, each
/// paired with whether the master showed the same state within the second before.
struct Agreement {
  int seen = 0, matched = 0;
  std::string firstLevels, firstTurrets;
};
Agreement FirstSecond(const std::vector<SyncLine>& peer, size_t from, const std::vector<SyncLine>& master) {
  Agreement result;
  double start = -1;
  for (const SyncLine& line : peer) {
    if (line.at < from) continue;
    if (start < 0) {
      start = line.time;
      result.firstLevels = line.levels;
      result.firstTurrets = line.turrets;
    }
    if (line.time > start + 1.0) break;
    ++result.seen;
    for (const SyncLine& had : master)
      if (had.time >= line.time - 1.0 && had.time <= line.time + 0.3 && had.gates == line.gates && had.ids == line.ids &&
          had.levels == line.levels && had.turrets == line.turrets) {
        ++result.matched;
        break;
      }
  }
  return result;
}

class WarpMatchProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGame) || !std::filesystem::exists(kServer)) GTEST_SKIP() << "programs not built";
    dir_ = std::filesystem::temp_directory_path() / ("spacetd-warp-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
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

  std::unique_ptr<GameProcess> Play(const std::string& name, const std::string& script) {
    std::string path = (dir_ / (name + ".txt")).string();
    std::ofstream(path) << script;
    auto game = std::make_unique<GameProcess>();
    EXPECT_TRUE(game->Start({kGame, "--headless", "--scene", "0", "--script", path, "--data-dir", (dir_ / name).string()}));
    return game;
  }

  static std::string Results(const std::string& output) {
    std::string lines;
    std::regex line("results: [^\\n]*\\n");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
      lines += it->str();
    return lines;
  }

  std::filesystem::path dir_;
  std::string port_;
  engine::nettest::ServerProcess server_;
};

/// Through the lobby screens: the multiplayer screen, a nickname, the room service's lobby.
std::string Menu(const std::string& nick) {
  return "mp realtime\ntap Menu/Main/Multiplayer\ntap Menu/MultiplayerNickname/Name\ntype " + nick +
         "\ntap Menu/MultiplayerNickname/Save\nnetwait 20 lobby\n";
}

/// The host makes a Warp gates (3) room with bots, waits for the second player and starts.
const std::string kHostLobby = R"(tap Menu/Multiplayer/Lobbies/CreateLobby
tap Menu/Multiplayer/CreateLobby/Modes/WarpGates3
tap Menu/Multiplayer/CreateLobby/Create
netwait 10 room
netwait 30 players 2
tap Menu/Multiplayer/Lobby/Ready
netwait 20 allready
frames 2
tap Menu/Multiplayer/Lobby/Start
mp wait 20 scene 2
mp wait 20 started
warp wait 20 spun
warp wait 40 ships 1
)";
const std::string kGuestLobby = R"(netwait 30 rooms 1
tap "Menu/Multiplayer/Lobbies/Rooms/Warp gates (3)/Join"
netwait 10 room
tap Menu/Multiplayer/Lobby/Ready
mp wait 20 scene 2
mp wait 30 started
)";

TEST_F(WarpMatchProcessTest, TwoPlayersAndABotWinALateJoinerAndARejoinerSeeTheMastersMatch) {
  auto host = Play("host", Menu("Alpha") + kHostLobby + R"(mp print
hud stupg 10
hud stupg 11
hud stupg 10
hud guard 60 0.1 2 until players 3
frames 5
hud print
hud guard 8 0.1 2
hud guard 60 0.1 2 until inactive 2
hud guard 60 0.1 2 until active 2
hud guard 12 0.1 2
warp hit gate 0 10000000
warp hit gate 1 10000000
warp hit gate 2 10000000
warp hit gate 3 10000000
warp hit gate 4 10000000
frames 5
hud print
warp sweep 90 0.2
mp wait 10 results
mp print
hud sync
wait 2
)");
  auto guest = Play("guest", Menu("Bravo") + kGuestLobby + R"(turrets hunt 12
hud watch 20 0.1
mp wait 120 reconnecting
mp wait 90 rejoined
hud watch 8 0.1
mp wait 120 results
mp print
hud sync
)");
  ASSERT_FALSE(host->WaitFor(std::regex("bots (\\w+)@2"), 90000).empty())
      << "a bot takes the free place\n" << host->Output() << guest->Output();
  ASSERT_FALSE(guest->WaitFor(std::regex("mp: started at frame"), 60000).empty()) << guest->Output();
  ASSERT_FALSE(host->WaitFor(std::regex("sync: t [0-9.]+ gates [0-9,]+ ids [0-9,]+ station [0-9]+ hull 2 repair 1"), 60000).empty())
      << "the station's upgrades apply on the master\n" << host->Output();

  auto late = Play("late", Menu("Charlie") + R"(netwait 30 rooms 1
tap "Menu/Multiplayer/Lobbies/Rooms/Warp gates (3)/Join"
mp wait 20 scene 2
mp wait 20 started
hud watch 4 0.1
mp wait 150 results
mp print
hud sync
)");
  ASSERT_FALSE(late->WaitFor(std::regex("mp: started at frame"), 60000).empty()) << late->Output() << host->Output();
  ASSERT_FALSE(late->WaitFor(std::regex("(sync: [^\\n]*\\n){30}"), 20000).empty()) << late->Output();

  // Paused past the server's and its own time-outs, the guest loses the connection and rejoins.
  guest->Signal(SIGSTOP);
  const size_t pausedAt = guest->Output().size();
  ASSERT_FALSE(host->WaitFor(std::regex("hud: inactive 2 reached"), 60000).empty()) << host->Output();
  std::this_thread::sleep_for(std::chrono::seconds(11));
  guest->Signal(SIGCONT);
  ASSERT_FALSE(guest->WaitFor(std::regex("mp: reconnecting"), 40000).empty()) << guest->Output();
  ASSERT_FALSE(guest->WaitFor(std::regex("mp: rejoined"), 60000).empty()) << guest->Output();

  EXPECT_EQ(host->Wait(180000), 0) << host->Output();
  EXPECT_EQ(guest->Wait(30000), 0) << guest->Output();
  EXPECT_EQ(late->Wait(30000), 0) << late->Output();
  if (std::getenv("SPACETD_MATCH_DUMP"))
    std::cout << "--- host\n" << host->Output() << "--- guest\n" << guest->Output() << "--- late\n" << late->Output();

  const std::vector<SyncLine> master = SyncLines(host->Output());
  // The late joiner: the master's gates, ships, station levels and turrets within its first second.
  Agreement joined = FirstSecond(SyncLines(late->Output()), 0, master);
  EXPECT_GE(joined.seen, 5) << late->Output();
  EXPECT_GE(joined.matched, 1) << "the late joiner's first second never showed the master's state\n"
                               << late->Output() << host->Output();
  EXPECT_EQ(joined.firstLevels, "hull 2 repair 1") << "the buffered station upgrades replay to a late joiner";
  EXPECT_NE(late->Output().find("place 2,"), std::string::npos) << "the late joiner takes the bot's place\n" << late->Output();
  EXPECT_NE(host->Output().find("gave its place)"), std::string::npos) << host->Output();
  // The rejoiner likewise, from where it rejoined.
  const std::string guestOut = guest->Output();
  const size_t rejoinedAt = guestOut.find("mp: rejoined");
  ASSERT_NE(rejoinedAt, std::string::npos);
  ASSERT_GT(rejoinedAt, pausedAt);
  Agreement back = FirstSecond(SyncLines(guestOut), rejoinedAt, master);
  EXPECT_GE(back.seen, 5) << guestOut;
  EXPECT_GE(back.matched, 1) << "the rejoiner's first second never showed the master's state\n" << guestOut << host->Output();
  EXPECT_EQ(back.firstLevels, "hull 2 repair 1");

  // One victory, the same on every peer.
  std::string results = Results(host->Output());
  EXPECT_EQ(results.rfind("results: victory\n", 0), 0u) << host->Output();
  EXPECT_EQ(results.find("defeat"), std::string::npos);
  EXPECT_EQ(Results(guestOut), results);
  EXPECT_EQ(Results(late->Output()), results);
  // The guest chased ships with its fire held: the master counted its shots (and hits, if the
  // master's guard left a ship near enough), and every peer shows the master's count. The host
  // never fired. (A headless match of its own checks that hits count.)
  std::smatch bravo;
  ASSERT_TRUE(std::regex_search(results, bravo, std::regex("results: \\d+\\. Bravo score -?\\d+ kills \\d+ accuracy \\d+% shots (\\d+) hits (\\d+)\n")))
      << results;
  EXPECT_GT(std::stoi(bravo[1]), 0) << results;
  EXPECT_LE(std::stoi(bravo[2]), std::stoi(bravo[1])) << results;
  EXPECT_TRUE(std::regex_search(results, std::regex("results: \\d+\\. Alpha score -?\\d+ kills 0 accuracy 0% shots 0 hits 0\n")))
      << results;
  // The feed showed the late joiner coming in and the gates going.
  EXPECT_TRUE(std::regex_search(host->Output(), std::regex("feed: [^\n]*\\[<color=#[0-9A-F]{6}>Charlie</color> connected\\]")))
      << host->Output();
  EXPECT_NE(host->Output().find("feed: [The last warp gate was destroyed! Finish the remaining ships] [A warp gate was destroyed!"),
            std::string::npos)
      << host->Output();
}

TEST_F(WarpMatchProcessTest, AStationThatFallsGivesExactlyOneDefeatOnEveryPeer) {
  auto host = Play("host", Menu("Alpha") + kHostLobby + R"(hud guard 3 0.25 1
warp hit station 100000000
mp wait 20 results
warp hit gate 0 10000000
warp hit gate 1 10000000
warp hit gate 2 10000000
warp hit gate 3 10000000
warp hit gate 4 10000000
warp sweep 1
wait 3
mp print
wait 2
)");
  auto guest = Play("guest", Menu("Bravo") + kGuestLobby + R"(mp wait 60 results
wait 6
mp print
key Escape
frames 2
tap Match/MatchMenu/Menu
mp wait 30 scene 0
net
)");
  EXPECT_EQ(host->Wait(150000), 0) << host->Output();
  EXPECT_EQ(guest->Wait(30000), 0) << guest->Output();
  std::string results = Results(host->Output());
  EXPECT_EQ(results.rfind("results: defeat\n", 0), 0u) << host->Output();
  EXPECT_EQ(results.find("victory"), std::string::npos) << "the gates and ships after the defeat change nothing";
  EXPECT_EQ(Results(guest->Output()), results);
  EXPECT_NE(guest->Output().find("mp: scene 0 at frame"), std::string::npos)
      << "the match menu's Menu button leaves the room for the main menu\n" << guest->Output();
  const std::string out = host->Output();
  size_t titles = 0;
  for (size_t at = 0; (at = out.find("results: defeat\n", at)) != std::string::npos; ++at) ++titles;
  EXPECT_EQ(titles, 1u) << "one defeat, printed once by the one print of the results\n" << out;
}

}  // namespace
}  // namespace spacetd::mptest
