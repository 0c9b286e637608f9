// The co-op voyage played by real programs: the built spacetd-server (and spacetd-boards for the
// co-op board) with headless games driven by input scripts. A master, a client and a late
// joiner crew one ship: seats are claimed (the first request wins), bots take the free seats
// and give one up to the joiner, the ship parks in warp and is smoothed on the others, every
// kill is paid once on each peer, the voyage ends in one victory on every peer and the co-op
// entry reaches the board. A second run loses the ship: one defeat, three seconds later, on
// every peer; a joiner who leaves hands its place back to the bot. A third run leaves the whole
// voyage to the crew bots: nobody takes a seat or fires, and the bots alone win it, with the same
// results on both peers and a late joiner.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <thread>

#include "multiplayer/GameProcess.h"
#include "platform/net/ServerProcess.h"

namespace spacetd::mptest {
namespace {

const std::string kGame = SPACETD_BINARY_DIR "/spacetd";
const std::string kServer = SPACETD_BINARY_DIR "/spacetd-server";
const std::string kBoards = SPACETD_BINARY_DIR "/spacetd-boards";

class VoyageProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGame) || !std::filesystem::exists(kServer)) GTEST_SKIP() << "programs not built";
    dir_ = std::filesystem::temp_directory_path() / ("spacetd-voyage-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(server_.Start(kServer));
    port_ = server_.WaitFor(std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"), 5000);
    ASSERT_FALSE(port_.empty()) << server_.Output();
  }
  void TearDown() override {
    if (HasFailure() || std::getenv("SPACETD_VOYAGE_DUMP")) std::cout << "--- server\n" << server_.Output();
    if (server_.Alive()) server_.Terminate(3000);
    if (boards_) boards_->Terminate(3000);
    std::filesystem::remove_all(dir_);
  }

  /// A board server whose settings file the named player's data folder holds.
  void StartBoards(const std::string& name) {
    std::filesystem::create_directories(dir_ / name);
    boards_ = std::make_unique<GameProcess>();
    ASSERT_TRUE(boards_->Start({kBoards, "--db", (dir_ / "boards.sqlite").string(), "--port", "0", "--bind", "127.0.0.1",
                                "--write-config", (dir_ / name / "boards.json").string()}));
    boardsUrl_ = boards_->WaitFor(std::regex("listening on (http://[0-9.:]+)"), 10000);
    ASSERT_FALSE(boardsUrl_.empty()) << boards_->Output();
  }

  std::unique_ptr<GameProcess> Play(const std::string& name, std::string script) {
    for (size_t at; (at = script.find("PORT")) != std::string::npos;) script.replace(at, 4, port_);
    std::string path = (dir_ / (name + ".txt")).string();
    std::ofstream(path) << script;
    auto game = std::make_unique<GameProcess>();
    EXPECT_TRUE(game->Start({kGame, "--headless", "--scene", "0", "--script", path, "--data-dir", (dir_ / name).string()}));
    return game;
  }

  static std::string Connect(const std::string& nick) {
    return "mp realtime\nvoyage log\nmp connect 127.0.0.1 PORT " + nick + "\nmp wait 10 connected\n";
  }
  static constexpr const char* kJoin = "mp lobby\nmp wait 10 rooms\nmp join\nmp wait 10 room\n";

  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  static int Number(const std::string& text) { return text.empty() ? -1 : std::stoi(text); }

  std::filesystem::path dir_;
  std::string port_;
  std::string boardsUrl_;
  engine::nettest::ServerProcess server_;
  std::unique_ptr<GameProcess> boards_;
};

TEST_F(VoyageProcessTest, ACrewOfThreeAndTwoBotsFliesTheVoyageToOneVictoryOnEveryPeer) {
  if (!std::filesystem::exists(kBoards)) GTEST_SKIP() << "board server not built";
  StartBoards("host");
  auto host = Play("host", Connect("Alpha") + R"(mp create 4 4 1
mp wait 10 room
mp ready
mp wait 30 players 2
mp wait 20 ready
mp start
mp wait 20 scene 2
voyage wait 20 ship
voyage seat 0
voyage wait 20 seat 0
mp wait 30 started
mp score 1 120
voyage wait 60 held 1 2
voyage wait 60 held 2 3
voyage wait 30 bots 1
voyage print
voyage wait 60 step 2
voyage sweep 350 2
mp wait 20 results
voyage print
mp print
wait 3
)");
  auto guest = Play("guest", Connect("Bravo") + kJoin + R"(mp ready
mp wait 20 scene 2
voyage wait 20 ship
voyage commander 2
voyage wait 20 held 0 1
voyage seat 0
wait 1
voyage print
voyage seat 1
voyage wait 20 seat 1
voyage wait 60 warp 0
voyage print
voyage wait 60 step 2
voyage wait 60 kills 1
voyage wait 250 warp 1
voyage print
mp wait 100 results
wait 2
voyage print
mp print
)");
  ASSERT_FALSE(guest->WaitFor(std::regex("voyage: seat 1 at frame"), 60000).empty()) << guest->Output() << host->Output();
  // Each bot takes a seat a little after it starts (its switch time); the joiner comes after that.
  for (const char* bot : {"goes to bot 0", "goes to bot 1"})
    ASSERT_FALSE(host->WaitFor(std::regex(bot), 30000).empty()) << bot << "\n" << host->Output();
  auto late = Play("late", Connect("Charlie") + kJoin + R"(mp wait 20 scene 2
voyage wait 20 ship
voyage wait 20 held 1 2
voyage print
voyage seat 2
voyage wait 20 seat 2
voyage print
mp wait 330 results
mp print
)");
  EXPECT_EQ(host->Wait(420000), 0) << host->Output();
  EXPECT_EQ(guest->Wait(30000), 0) << guest->Output();
  EXPECT_EQ(late->Wait(30000), 0) << late->Output();
  if (std::getenv("SPACETD_VOYAGE_DUMP"))
    std::cout << "--- host\n" << host->Output() << "--- guest\n" << guest->Output() << "--- late\n" << late->Output();

  // The first request wins: the host's seat 0 stays the host's when the guest asks for it too.
  EXPECT_NE(guest->Output().find("seats 0:p1 "), std::string::npos) << guest->Output();
  // Bots filled the free seats and one stepped aside for the joiner, who saw the same table.
  // Which bot takes which free seat depends on when each looks first; each takes one.
  for (const char* bot : {"goes to bot 0", "goes to bot 1"})
    EXPECT_NE(host->Output().find(bot), std::string::npos) << bot << "\n" << host->Output();
  EXPECT_NE(host->Output().find("is suspended for a joining player"), std::string::npos) << host->Output();
  // The guest chose a commander: the lines are spoken; the host chose none: captain's lines.
  EXPECT_NE(guest->Output().find("the commander says"), std::string::npos) << guest->Output();
  EXPECT_NE(host->Output().find("captain's line"), std::string::npos) << host->Output();
  std::smatch seen;
  std::string lateOut = late->Output();
  ASSERT_TRUE(std::regex_search(lateOut, seen, std::regex("voyage: step \\d seats ([^ ]+ [^ ]+ [^ ]+ [^ ]+)"))) << lateOut;
  EXPECT_NE(seen[1].str().find("0:p1 1:p2"), std::string::npos) << "the joiner replays the seat grants: " << seen[1];
  EXPECT_NE(lateOut.find("2:p3"), std::string::npos) << lateOut;
  // The ship parks in the warp on the client and flies on out of it.
  EXPECT_NE(guest->Output().find("ship 0.0,5000.0,0.0 warp"), std::string::npos) << guest->Output();
  // Every kill the master reported was paid once on the client.
  std::string guestOut = guest->Output(), hostOut = host->Output();
  // The last print of each counts, made once the results are up (whatever the victory step's
  // place in the list): an earlier one may come before the guest has read the master's last lists.
  std::regex final("voyage: step \\d+ [^\\n]* kills (\\d+) reported (\\d+)");
  auto lastMatch = [&final](const std::string& out) {
    std::smatch last;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), final); it != std::sregex_iterator(); ++it) last = *it;
    return last;
  };
  std::smatch guestKills = lastMatch(guestOut), hostKills = lastMatch(hostOut);
  ASSERT_FALSE(guestKills.empty()) << guestOut;
  ASSERT_FALSE(hostKills.empty()) << hostOut;
  EXPECT_GT(Number(hostKills[2]), 0);
  EXPECT_EQ(guestKills[1], hostKills[2]) << "kills paid on the client against kills the master reported\n--- host\n"
                                        << hostOut << "--- guest\n" << guestOut;
  // The boss warped in on the master and every peer saw its last module go (the boss's end and
  // the ships cleared before it are no kills, so the counts above still match).
  EXPECT_NE(hostOut.find("the boss arrives with 5 modules"), std::string::npos) << hostOut;
  for (const std::string& out : {hostOut, guestOut, lateOut}) EXPECT_NE(out.find(" destroyed, 0 left"), std::string::npos) << out;
  // One victory everywhere, and the results follow it.
  for (const std::string& out : {hostOut, guestOut, lateOut}) {
    EXPECT_EQ(Count(out, "results: victory"), 2) << out;  // the log line and the print of one end
    EXPECT_EQ(Count(out, "results: defeat"), 0) << out;
  }
  // The host's co-op entry is on the board.
  std::ifstream config(dir_ / "host" / "boards.json");
  nlohmann::json settings = nlohmann::json::parse(config, nullptr, false);
  ASSERT_TRUE(settings.is_object());
  std::string code = settings.value("publicAuroraCode", "");
  ASSERT_FALSE(code.empty()) << settings.dump();
  std::smatch url;
  ASSERT_TRUE(std::regex_match(boardsUrl_, url, std::regex("http://([0-9.]+):(\\d+)")));
  httplib::Client client(url[1].str(), std::stoi(url[2].str()));
  auto reply = client.Get("/lb/" + code + "/pipe");
  ASSERT_TRUE(reply) << "the board server answers";
  EXPECT_NE(reply->body.find("Alpha"), std::string::npos) << reply->body;
}

TEST_F(VoyageProcessTest, ALostShipGivesOneDefeatThreeSecondsLaterOnEveryPeer) {
  auto host = Play("host", Connect("Alpha") + R"(mp create 4 3 1
mp wait 10 room
mp ready
mp wait 30 players 2
mp wait 20 ready
mp start
mp wait 20 scene 2
voyage wait 20 ship
mp wait 30 started
voyage wait 30 bots 1
mp wait 60 players 3
voyage wait 30 bots 0
voyage wait 60 bots 1
voyage wait 60 step 2
voyage print
voyage hit station 100000
voyage print
voyage hit station 100000
voyage wait 20 results
wait 4
mp print
)");
  auto guest = Play("guest", Connect("Bravo") + kJoin + R"(mp ready
mp wait 20 scene 2
voyage wait 20 ship
voyage seat 1
voyage wait 120 results
wait 4
mp print
)");
  ASSERT_FALSE(host->WaitFor(std::regex("voyage: bots 1 at frame"), 60000).empty()) << host->Output() << guest->Output();
  auto late = Play("late", Connect("Charlie") + kJoin + R"(mp wait 20 scene 2
voyage wait 20 ship
voyage seat 0
voyage wait 20 seat 0
mp leave
wait 1
)");
  EXPECT_EQ(late->Wait(60000), 0) << late->Output();
  EXPECT_EQ(host->Wait(120000), 0) << host->Output();
  EXPECT_EQ(guest->Wait(30000), 0) << guest->Output();
  std::string hostOut = host->Output(), guestOut = guest->Output();
  EXPECT_NE(hostOut.find("is suspended for a joining player"), std::string::npos) << hostOut;
  EXPECT_NE(hostOut.find("resumes"), std::string::npos) << "the leaver's place goes back to the bot\n" << hostOut;
  // The master waits three seconds (180 frames at 60 a second) from the loss to the results.
  std::smatch hit, shown;
  ASSERT_TRUE(std::regex_search(hostOut, hit, std::regex("hull 0 [^\\n]* frame (\\d+)"))) << hostOut;
  ASSERT_TRUE(std::regex_search(hostOut, shown, std::regex("voyage: results at frame (\\d+)"))) << hostOut;
  int delay = Number(shown[1]) - Number(hit[1]);
  EXPECT_GE(delay, 170) << hostOut;
  EXPECT_LE(delay, 200) << hostOut;
  for (const std::string& out : {hostOut, guestOut}) {
    EXPECT_EQ(Count(out, "results: defeat"), 2) << out;  // the log line and the print of one end
    EXPECT_EQ(Count(out, "results: victory"), 0) << out;
  }
  EXPECT_EQ(Count(hostOut, "the ship is lost"), 1) << "a second blow starts no second defeat\n" << hostOut;
}

/// The index in the voyage's step list of the first step whose asset path holds `part`; -1 for none.
int StepIndex(const std::string& part) {
  const char* assets = std::getenv("SPACETD_ASSETS");
  std::ifstream file(std::string(assets ? assets : SPACETD_ASSETS_DIR) + "/Voyage/Content.json");
  nlohmann::json content = nlohmann::json::parse(file, nullptr, false);
  if (!content.is_object() || !content.contains("steps")) return -1;
  const nlohmann::json& steps = content["steps"];
  for (size_t i = 0; i < steps.size(); ++i)
    if (steps[i].is_string() && steps[i].get<std::string>().find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}

/// The results rows ("results: 4. Mirel score 0 kills 10 accuracy 17% shots 654 hits 109") of a
/// run's output.
std::multiset<std::string> ResultRows(const std::string& out) {
  std::multiset<std::string> rows;
  std::regex row("results: \\d+\\. [^\\n]* score [^\\n]*");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), row); it != std::sregex_iterator(); ++it) rows.insert(it->str());
  return rows;
}

// The bounds are generous (a busy machine runs the games slowly): every wait ends on a game event.
TEST_F(VoyageProcessTest, CrewBotsAloneFlyTheWholeVoyageToVictoryWithTheSameResultsOnEveryPeer) {
  // The joiner comes in during the rescue, or during the waves on a voyage without one.
  int joinStep = StepIndex("Rescue");
  if (joinStep < 0) joinStep = StepIndex("Waves");
  ASSERT_GE(joinStep, 0) << "the voyage has neither a rescue nor waves";
  const std::string join = std::to_string(joinStep);
  auto host = Play("host", Connect("Alpha") + R"(mp create 4 5 1
mp wait 10 room
mp ready
mp wait 30 players 2
mp wait 20 ready
mp start
mp wait 20 scene 2
voyage wait 20 ship
mp wait 30 started
voyage wait 30 bots 3
voyage print
voyage wait 1200 step )" + join + R"(
voyage print
mp wait 120 players 3
voyage wait 60 bots 2
mp wait 1800 results
wait 3
voyage print
mp print
)");
  auto guest = Play("guest", Connect("Bravo") + kJoin + R"(mp ready
mp wait 20 scene 2
voyage wait 20 ship
voyage wait 60 bots 3
voyage print
mp wait 1800 results
wait 3
voyage print
mp print
)");
  ASSERT_FALSE(host->WaitFor(std::regex("voyage: step " + join + " at frame"), 1300000).empty())
      << host->Output() << guest->Output();
  auto late = Play("late", Connect("Charlie") + kJoin + R"(mp wait 60 scene 2
voyage wait 60 ship
voyage print
mp wait 1800 results
wait 3
voyage print
mp print
)");
  EXPECT_EQ(host->Wait(1900000), 0) << host->Output();
  EXPECT_EQ(guest->Wait(60000), 0) << guest->Output();
  EXPECT_EQ(late->Wait(60000), 0) << late->Output();
  std::string hostOut = host->Output(), guestOut = guest->Output(), lateOut = late->Output();
  if (std::getenv("SPACETD_VOYAGE_DUMP")) std::cout << "--- host\n" << hostOut << "--- guest\n" << guestOut << "--- late\n" << lateOut;

  // Nobody took a seat: three bots held them, and one gave its place to the joiner.
  std::regex playerSeat("\\d:p\\d");
  for (const std::string& out : {hostOut, guestOut, lateOut})
    EXPECT_FALSE(std::regex_search(out, playerSeat)) << "a player holds a seat\n" << out;
  EXPECT_NE(hostOut.find("is suspended for a joining player"), std::string::npos) << hostOut;
  // One victory everywhere, and the same results rows on every peer.
  for (const std::string& out : {hostOut, guestOut, lateOut}) {
    EXPECT_EQ(Count(out, "results: victory"), 2) << out;  // the log line and the print of one end
    EXPECT_EQ(Count(out, "results: defeat"), 0) << out;
  }
  std::multiset<std::string> rows = ResultRows(hostOut);
  ASSERT_FALSE(rows.empty()) << hostOut;
  EXPECT_EQ(ResultRows(guestOut), rows) << guestOut;
  EXPECT_EQ(ResultRows(lateOut), rows) << lateOut;
  // The bots made the kills: the players fired no shot, and every kill the master reported was
  // paid once on each peer that saw the whole voyage.
  // Each row shows twice (the log line and the print of one end).
  int botKills = 0;
  std::set<std::string> players;
  std::regex rowParts("results: \\d+\\. (\\S+) score [^\\n]* kills (\\d+) [^\\n]* shots (\\d+)");
  for (const std::string& row : rows) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(row, m, rowParts)) << row;
    if (m[1] == "Alpha" || m[1] == "Bravo" || m[1] == "Charlie") {
      players.insert(m[1]);
      EXPECT_EQ(m[3], "0") << "a player fired: " << row;
    } else {
      botKills += Number(m[2]);
    }
  }
  EXPECT_EQ(players.size(), 3u) << hostOut;
  EXPECT_GT(botKills, 0) << hostOut;
  std::regex final("voyage: step \\d+ [^\\n]* kills (\\d+) reported (\\d+)[^\\n]* over");
  auto lastMatch = [&final](const std::string& out) {
    std::smatch last;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), final); it != std::sregex_iterator(); ++it) last = *it;
    return last;
  };
  std::smatch guestKills = lastMatch(guestOut), hostKills = lastMatch(hostOut);
  ASSERT_FALSE(hostKills.empty()) << hostOut;
  ASSERT_FALSE(guestKills.empty()) << guestOut;
  EXPECT_GT(Number(hostKills[2]), 0);
  EXPECT_EQ(guestKills[1], hostKills[2]) << "kills paid on the client against kills the master reported";
  // A voyage with a boss ends when the bots have broken its last module, as every peer saw.
  if (StepIndex("Boss") >= 0) {
    for (const std::string& out : {hostOut, guestOut, lateOut}) EXPECT_NE(out.find(" destroyed, 0 left"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace spacetd::mptest
