// The match played by real programs: the built spacetd-server and headless spacetd processes
// driven by input scripts. Two players connect, create and join a room, mark ready, load the
// match and count down from one start time; scores stream; a third player joins late and starts
// on its first frame; the second player's process is paused until its connection is lost and
// it rejoins through the reconnection window; the master ends the match and every peer prints
// the same results. A second run shows the host leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <vector>

#include "multiplayer/GameProcess.h"
#include "platform/net/ServerProcess.h"

namespace spacetd::mptest {
namespace {

const std::string kGame = SPACETD_BINARY_DIR "/spacetd";
const std::string kServer = SPACETD_BINARY_DIR "/spacetd-server";

// Each test gets its own server, port and scratch directory, so nothing carries over from one
// match to the next. The games run as child processes, and the tests judge them by their printed
// output and exit codes.
class MatchProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without both programs there is nothing to run, so the test is skipped and not failed.
    if (!std::filesystem::exists(kGame) || !std::filesystem::exists(kServer)) GTEST_SKIP() << "programs not built";
    // The process id and the test name keep the directories of parallel runs apart. Whatever an
    // earlier run left under the same name is removed first.
    dir_ = std::filesystem::temp_directory_path() / ("spacetd-match-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(server_.Start(kServer));
    // WaitFor hands back the captured group, here the port number as text, and an empty string
    // when the line does not come in time. The other waits in these tests rely on the same
    // convention.
    port_ = server_.WaitFor(std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"), 5000);
    ASSERT_FALSE(port_.empty()) << server_.Output();
    // The games' region table names this server, so the lobby screens find it.
    std::string regions = (dir_ / "regions.txt").string();
    std::ofstream(regions) << "eu 127.0.0.1:" << port_ << "\n";
    // This has to be set before a game is started, because a child process takes its environment
    // at launch.
    setenv("SPACETD_REGIONS", regions.c_str(), 1);
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when the server may never have started,
    // hence the check before terminating it.
    unsetenv("SPACETD_REGIONS");
    if (server_.Alive()) server_.Terminate(3000);
    std::filesystem::remove_all(dir_);
  }

  /// Starts a headless game on the menu scene with the script (PORT replaced by the server's).
  std::unique_ptr<GameProcess> Play(const std::string& name, std::string script) {
    // Replaces every PORT in the script. The loop ends because the port is made of digits and
    // cannot bring the word back; a script must not use PORT in any other sense.
    for (size_t at; (at = script.find("PORT")) != std::string::npos;) script.replace(at, 4, port_);
    std::string path = (dir_ / (name + ".txt")).string();
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before the game opens it.
    std::ofstream(path) << script;
    auto game = std::make_unique<GameProcess>();
    // A non-fatal check, since the fatal kind cannot be used in a function that returns a value.
    EXPECT_TRUE(game->Start({kGame, "--headless", "--scene", "0", "--script", path, "--data-dir", (dir_ / name).string()}));
    return game;
  }

  // Gathers the "results:" lines in printed order into one string, so two peers can be compared
  // with a plain equality. A peer that printed no results gives an empty string.
  static std::string Results(const std::string& output) {
    std::string lines;
    std::regex line("results: [^\\n]*\\n");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
      lines += it->str();
    return lines;
  }

  // Turns a timed-out wait into -1, a value no frame number has, instead of letting stoi throw on
  // the empty string.
  static int Number(const std::string& text) { return text.empty() ? -1 : std::stoi(text); }

  std::filesystem::path dir_;
  std::string port_;
  engine::nettest::ServerProcess server_;
};

// Two placeholders are filled at different times: NICK by Connect, and PORT by Play once the
// server's port is known.
constexpr const char* kConnect = R"(mp realtime
mp connect 127.0.0.1 PORT NICK
mp wait 10 connected
)";

std::string Connect(const std::string& nick) {
  std::string text = kConnect;
  text.replace(text.find("NICK"), 4, nick);
  return text;
}

/// Through the lobby screens: the multiplayer screen, a nickname, the room service's lobby.
std::string Menu(const std::string& nick) {
  return "mp realtime\ntap Menu/Main/Multiplayer\ntap Menu/MultiplayerNickname/Name\ntype " + nick +
         "\ntap Menu/MultiplayerNickname/Save\nnetwait 20 lobby\n";
}

// Waits for the room list before joining, so it has to follow a connect, and the host's room has
// to appear within the limit.
constexpr const char* kJoin = R"(mp lobby
mp wait 10 rooms
mp join
mp wait 10 room
)";

TEST_F(MatchProcessTest, PlayersCountInScoreRejoinAndAllSeeTheSameResults) {
  // The host's script paces the whole match. It writes all three scores itself, holds player 3's
  // back until the late joiner is in, and destroys the gates only after player 2 has gone inactive
  // and become active again. The match therefore cannot be won while the guest is away.
  auto host = Play("host", Menu("Alpha") + R"(tap Menu/Multiplayer/Lobbies/CreateLobby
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
mp score 1 120
mp score 2 75
mp wait 30 players 3
mp score 3 30
mp wait 60 inactive 2
mp wait 60 active 2
wait 2
warp hit gate 0 10000000
warp hit gate 1 10000000
warp hit gate 2 10000000
warp hit gate 3 10000000
warp hit gate 4 10000000
warp sweep 90
mp wait 10 results
mp print
wait 1
)");
  // The guest prints its state at several stages. Results collects from the whole output, so the
  // comparison at the end also requires that none of the earlier prints held a results line.
  auto guest = Play("guest", Menu("Bravo") + R"(netwait 30 rooms 1
tap "Menu/Multiplayer/Lobbies/Rooms/Warp gates (3)/Join"
netwait 10 room
tap Menu/Multiplayer/Lobby/Ready
mp wait 20 scene 2
mp wait 20 counting
mp print
mp wait 20 started
mp wait 20 score 1 120
mp print
mp wait 90 reconnecting
mp print
mp wait 60 rejoined
mp wait 30 results
mp print
)");
  // Captures the start time as text. It is compared at the end with the one the host printed,
  // digit for digit, so both must have the same number and not merely a close one.
  std::string guestStart = guest->WaitFor(std::regex("state counting, init 1, over no, start time ([0-9.]+)"), 40000);
  ASSERT_FALSE(guestStart.empty()) << "the guest counts down once the start time came\n" << guest->Output() << host->Output();
  ASSERT_FALSE(guest->WaitFor(std::regex("mp: started at frame"), 40000).empty()) << guest->Output();
  ASSERT_FALSE(guest->WaitFor(std::regex("mp: score 1 120"), 20000).empty()) << "the score stream reached the guest\n"
                                                                              << guest->Output();

  // Launched only after the guest has seen a score, so this player enters a match that is already
  // being played.
  auto late = Play("late", Menu("Charlie") + R"(netwait 30 rooms 1
tap "Menu/Multiplayer/Lobbies/Rooms/Warp gates (3)/Join"
mp wait 20 scene 2
mp wait 20 started
mp print
mp wait 120 results
mp print
)");
  // Both events print the frame they happened on. Comparing frames, not seconds, keeps the check
  // independent of how fast the machine runs.
  int sceneFrame = Number(late->WaitFor(std::regex("mp: scene 2 at frame (\\d+)"), 30000));
  int startFrame = Number(late->WaitFor(std::regex("mp: started at frame (\\d+)"), 30000));
  ASSERT_GE(sceneFrame, 0) << late->Output();
  EXPECT_LE(startFrame - sceneFrame, 2) << "a late joiner starts on its first frames\n" << late->Output();
  EXPECT_FALSE(late->WaitFor(std::regex("init 1,"), 5000).empty()) << late->Output();

  // Paused past the server's and its own time-outs, the guest loses the connection and rejoins.
  guest->Signal(SIGSTOP);
  // A stopped process keeps its sockets open but answers nothing, so the others learn of the loss
  // only through a time-out. This line from the host shows that the time-out has passed on the
  // server's side.
  ASSERT_FALSE(host->WaitFor(std::regex("mp: inactive 2"), 30000).empty()) << host->Output();
  // Keeps the guest stopped for a further eleven seconds, so that its own time-out has passed as
  // well when it wakes.
  std::this_thread::sleep_for(std::chrono::seconds(11));
  guest->Signal(SIGCONT);
  ASSERT_FALSE(guest->WaitFor(std::regex("mp: reconnecting"), 30000).empty()) << guest->Output();
  EXPECT_FALSE(guest->WaitFor(std::regex("reconnect window: Disconnected"), 5000).empty()) << guest->Output();
  ASSERT_FALSE(guest->WaitFor(std::regex("mp: rejoined"), 40000).empty()) << guest->Output();

  // The host is awaited first because its script ends the match; the other two can only finish
  // after they have received the results.
  EXPECT_EQ(host->Wait(40000), 0) << host->Output();
  EXPECT_EQ(guest->Wait(20000), 0) << guest->Output();
  EXPECT_EQ(late->Wait(20000), 0) << late->Output();
  // Setting this variable prints all three logs even when the test passes, which helps when a
  // script is being changed.
  if (std::getenv("SPACETD_MATCH_DUMP"))
    std::cout << "--- host\n" << host->Output() << "--- guest\n" << guest->Output() << "--- late\n" << late->Output();
  std::string results = Results(host->Output());
  // Results joins the lines without gaps, so this search also proves that the first rank comes
  // directly after the title.
  EXPECT_NE(results.find("results: victory\nresults: 1. Alpha score 120"), std::string::npos) << results;
  EXPECT_NE(results.find("2. Bravo score 75"), std::string::npos) << results;
  EXPECT_NE(results.find("3. Charlie score 30"), std::string::npos) << results;
  EXPECT_NE(host->Output().find("(Mirel gave its place)"), std::string::npos)
      << "the bot on the late joiner's place steps aside\n" << host->Output();
  EXPECT_NE(late->Output().find("place 2,"), std::string::npos) << late->Output();
  // Whole blocks are compared, so title, order, names and scores must agree on every peer,
  // including the one that rejoined and the one that came late.
  EXPECT_EQ(Results(guest->Output()), results);
  EXPECT_EQ(Results(late->Output()), results);
  // Both counted down from the one start time the master wrote.
  EXPECT_EQ(host->WaitFor(std::regex("start time ([0-9.]+)"), 1000), guestStart);
}

TEST_F(MatchProcessTest, OnlyTheMasterEndsAndTheHostLeavingShowsTheHostLeftView) {
  // The three-second pause before the print gives the guest's end message time to arrive. Without
  // it, "over no" could merely mean that the message had not come yet.
  auto host = Play("host", Connect("Alpha") + R"(mp create 1 2 0
mp wait 10 room
mp ready
mp wait 20 players 2
mp wait 20 ready
mp start
mp wait 20 started
wait 3
mp print
mp leave
wait 1
)");
  // The guest is not the master, yet it sends a start and an end message; the match has to carry
  // on until the host leaves by itself.
  auto guest = Play("guest", Connect("Bravo<b>") + kJoin + R"(mp ready
mp wait 20 started
mp startnotmaster
mp endnotmaster
mp wait 30 hostleft
mp print
)");
  EXPECT_EQ(host->Wait(60000), 0) << host->Output();
  EXPECT_EQ(guest->Wait(20000), 0) << guest->Output();
  EXPECT_NE(host->Output().find("over no"), std::string::npos) << "a non-master's end message ends nothing\n"
                                                                << host->Output();
  EXPECT_NE(guest->Output().find("reconnect window: Host disconnected | Host player Alpha disconnected."), std::string::npos)
      << guest->Output();
  // A host that leaves does not finish the match, so the guest must show no results at all.
  EXPECT_EQ(Results(guest->Output()), "");
}


// [SECTION] The warp-gate match

/// One "warp: t ..." line: the server time, the gates' health and the live ship ids.
struct WarpLine {
  double time = 0;
  // Both lists stay as text. Comparing the strings then checks the values and their order in one
  // step.
  std::string gates, ids;
  int ships = 0;
};
std::vector<WarpLine> WarpLines(const std::string& output) {
  std::vector<WarpLine> lines;
  // Only four parts are captured: time, gates, ship count and ids. The left and level numbers are
  // matched but dropped. The struct lists ids before ships, which is why group 4 is passed ahead
  // of group 3 below.
  std::regex line("warp: t ([0-9.]+) gates ([0-9,]+) left -?[0-9]+ level -?[0-9]+ ships ([0-9]+) ids ([0-9,\\-]+)");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    lines.push_back({std::stod((*it)[1]), (*it)[2], (*it)[4], std::stoi((*it)[3])});
  return lines;
}

// Gets the match started and a first ship alive; each test appends what happens next. The host
// waits for the second player and for readiness before it starts, so a guest must be launched
// alongside.
constexpr const char* kWarpHost = R"(mp create 1 2 0
mp wait 10 room
mp ready
mp wait 20 players 2
mp wait 20 ready
mp start
mp wait 20 started
warp wait 20 spun
warp wait 40 ships 1
)";
// Opens with the ready mark, so it has to come after kJoin. The watch makes the guest print the
// warp lines that are later compared with the master's.
constexpr const char* kWarpGuest = R"(mp ready
mp wait 30 started
warp wait 20 spun
warp wait 40 ships 1
warp watch 120 0.25
mp wait 30 results
mp print
)";

TEST_F(MatchProcessTest, TheGuestMirrorsTheMastersWarpGateMatchToOneVictory) {
  // The gates fall in two groups with watches before, between and after. The guest thus has
  // several different health states to mirror, not just the first and the last.
  auto host = Play("host", Connect("Alpha") + kWarpHost + R"(warp watch 5 0.1
warp hit gate 0 10000000
warp hit gate 3 10000000
warp watch 4 0.1
warp hit gate 1 10000000
warp hit gate 2 10000000
warp hit gate 4 10000000
warp watch 2 0.1
warp sweep 60 0.1
mp wait 10 results
mp print
wait 2
)");
  auto guest = Play("guest", Connect("Bravo") + kJoin + kWarpGuest);
  EXPECT_EQ(host->Wait(150000), 0) << host->Output();
  EXPECT_EQ(guest->Wait(30000), 0) << guest->Output();
  if (std::getenv("SPACETD_MATCH_DUMP")) std::cout << "--- host\n" << host->Output() << "--- guest\n" << guest->Output();

  // Every state the guest showed, the master had within the second before (or as the guest
  // printed): the same ship ids in the same order and the same gate health.
  std::vector<WarpLine> master = WarpLines(host->Output()), mirror = WarpLines(guest->Output());
  int compared = 0, matched = 0, withShips = 0;
  for (const WarpLine& seen : mirror) {
    // The opening state, with full gates and no ships, would match almost any early master line
    // and inflate the score, so it is left out.
    if (seen.ships == 0 && seen.gates == "100,100,100,100,100") continue;
    ++compared;
    withShips += seen.ships > 0;
    // Looks for one master line that agrees. A guest line at 50.0 may match master lines from 49.0
    // to 50.3: the second before allows for the delay on the way, the 0.3 after for the two
    // programs printing at different moments. The break counts each guest line at most once.
    for (const WarpLine& had : master)
      if (had.time >= seen.time - 1.0 && had.time <= seen.time + 0.3 && had.ids == seen.ids && had.gates == seen.gates) {
        ++matched;
        break;
      }
  }
  // Guards the ratio below, which would hold with nothing compared, since 0 is not less than 0. At
  // least ten of the lines must show live ships.
  EXPECT_GE(withShips, 10) << guest->Output();
  EXPECT_GE(matched * 10, compared * 9) << matched << " of " << compared << " guest states were the master's\n"
                                        << guest->Output() << host->Output();
  std::string results = Results(host->Output());
  EXPECT_NE(results.find("results: victory"), std::string::npos) << host->Output();
  EXPECT_EQ(Results(guest->Output()), results);
  // Counting line ends catches a match that ended twice, because a second set of results would add
  // lines.
  EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 3) << "one result: the title and two lines";
}

TEST_F(MatchProcessTest, AWarpGateMatchWhoseStationFallsEndsInOneDefeatOnBoth) {
  // The station is destroyed first and the results awaited; only then does the host hit a gate,
  // sweep and print. A late victory would therefore show up in the lines checked below.
  auto host = Play("host", Connect("Alpha") + kWarpHost + R"(warp watch 2 0.25
warp hit station 100000000
mp wait 20 results
warp hit gate 0 10000000
warp sweep 1
mp print
wait 2
)");
  auto guest = Play("guest", Connect("Bravo") + kJoin + kWarpGuest);
  EXPECT_EQ(host->Wait(120000), 0) << host->Output();
  EXPECT_EQ(guest->Wait(30000), 0) << guest->Output();
  std::string results = Results(host->Output());
  EXPECT_NE(results.find("results: defeat"), std::string::npos) << host->Output();
  EXPECT_EQ(results.find("victory"), std::string::npos) << "the gates and ships after the defeat change nothing";
  // The guest has to show the same defeat, with the same ranking, as the master that decided it.
  EXPECT_EQ(Results(guest->Output()), results);
}

}  // namespace
}  // namespace spacetd::mptest
