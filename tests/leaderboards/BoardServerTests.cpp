// The local board server: its request paths and common board rules in-process, and the built
// spacetd-boards program answering the game's own client.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "BoardServer.h"
#include "BoardStore.h"
#include "LeaderboardFixture.h"
#include "rounds/RoundStat.h"

// Exercises the board server twice. The in-process tests hand request paths straight to
// BoardServer over a store in a temporary directory, and reopen that store to see what lasts. The
// final test spawns the built program, waits until it reports that it is listening, loads the
// settings file it wrote and lets the game's client upload and read back over HTTP. Both kinds
// clean up their own directory, and the program has to end before its directory is removed.
extern char** environ;

namespace spacetd::test {
namespace {

class BoardStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/spacetd-boardstore-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    Reopen();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Stands for a server restart: a new store opens the same file and a new server is built on it.
  // The two are replaced together, since the server is made from the store object. An ASSERT that
  // fails here leaves only this function, not the calling test.
  void Reopen() {
    store = std::make_unique<boards::BoardStore>();
    std::string error;
    ASSERT_TRUE(store->Open(dir_ + "/boards.sqlite", error)) << error;
    ASSERT_TRUE(store->EnsureBoards({"easy", "ban"}, error)) << error;
    server = std::make_unique<boards::BoardServer>(*store);
    // The codes are looked up after each open, so a path string built before a Reopen still holds
    // the earlier codes.
    for (const boards::BoardCodes& board : store->Boards())
      if (board.name == "easy") codes = board;
  }
  std::string Ask(const std::string& path) { return server->Handle("/lb/" + path).body; }
  int Status(const std::string& path) { return server->Handle("/lb/" + path).status; }
  /// The names of the board in reply order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    std::string reply = Ask(codes.publicCode + "/pipe");
    // Takes the text before the first "|" of each line: "c|300|99|x" gives "c". Only lines closed
    // by a line break count, so an unfinished last line would be left out.
    for (size_t start = 0, end; (end = reply.find('\n', start)) != std::string::npos; start = end + 1)
      names.push_back(reply.substr(start, reply.find('|', start) - start));
    return names;
  }

  std::unique_ptr<boards::BoardStore> store;
  std::unique_ptr<boards::BoardServer> server;
  boards::BoardCodes codes;

 private:
  std::string dir_;
};

// a and b tie at 100 points, so b's 20 seconds put it before a's 30, and c leads with 300. The
// later adds for a and b offer fewer seconds without a higher score, which must not count as an
// improvement.
TEST_F(BoardStoreTest, OneEntryPerNameRaisedOnlyByAHigherScoreSortedByScoreThenSeconds) {
  const std::string add = codes.privateCode + "/add/";
  EXPECT_EQ(Ask(add + "a/100/30/first"), "OK");
  EXPECT_EQ(Ask(add + "b/100/20/x"), "OK");
  EXPECT_EQ(Ask(add + "c/300/99/x"), "OK");
  EXPECT_EQ(Ask(add + "a/90/1/lower"), "OK");  // lower: kept as it was
  EXPECT_EQ(Ask(add + "b/100/1/equal"), "OK");  // equal: kept as it was
  EXPECT_EQ(Names(), (std::vector<std::string>{"c", "b", "a"}));
  // 17 characters reach just two into the field after the text, so the part that changes from run
  // to run is not compared.
  EXPECT_EQ(Ask(codes.publicCode + "/pipe-get/a").substr(0, 17), "a|100|30|first|20");
  EXPECT_EQ(Ask(add + "a/500/5/higher"), "OK");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "b"}));
  // The reply of add-pipe is the board; pipe-get of a missing name is empty.
  EXPECT_EQ(Ask(codes.privateCode + "/add-pipe/d/1/1/t").substr(0, 2), "a|");
  EXPECT_EQ(Ask(codes.publicCode + "/pipe-get/nobody"), "");
  // Kept when the server starts again.
  Reopen();
  // d came in through add-pipe with 1 point, so this also shows that add-pipe stores its entry
  // like add does.
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "b", "d"}));
}

TEST_F(BoardStoreTest, SegmentsAreDecodedOneByOneAndBadRequestsChangeNothing) {
  const std::string add = codes.privateCode + "/add/";
  // The name holds an escaped "/". Decoding before splitting would cut the name there and take "C"
  // as the score.
  EXPECT_EQ(Ask(add + "u100_0_dev_Ace%20B%2FC/10/1/Tom%27s"), "OK");
  EXPECT_EQ(Ask(codes.publicCode + "/pipe-get/u100_0_dev_Ace%20B%2FC").substr(0, 28), "u100_0_dev_Ace B/C|10|1|Tom'");
  EXPECT_EQ(Status(add + "x%7Cy/10"), 400);           // a "|" would break every reply line
  EXPECT_EQ(Status(add + "x%0Ay/10"), 400);           // so would a line break
  EXPECT_EQ(Status(add + std::string(300, 'n') + "/10"), 400);
  EXPECT_EQ(Status(add + "x"), 400);                  // no score
  // A code used in the wrong direction gets the same 404 as an unknown code.
  EXPECT_EQ(Status(codes.publicCode + "/add/x/10"), 404);  // a read code cannot write
  EXPECT_EQ(Status(codes.privateCode + "/pipe"), 404);     // nor a write code read
  EXPECT_EQ(Status("nosuchcode/pipe"), 404);
  // 99999999999 does not fit 32 bits and "x" is no number, yet the entry is accepted with 0 for
  // both.
  EXPECT_EQ(Ask(add + "big/99999999999/x/t"), "OK");  // unreadable numbers count as 0
  EXPECT_EQ(Ask(codes.publicCode + "/pipe-get/big").substr(0, 10), "big|0|0|t|");
  // Only the two accepted adds are on the board, so the refused ones stored nothing.
  EXPECT_EQ(Names(), (std::vector<std::string>{"u100_0_dev_Ace B/C", "big"}));
}

/// The built spacetd-boards, started on a free loopback port with a boards.json for the game.
class BoardsProcess {
 public:
  // Returns true once the program has printed that it is listening. The read blocks without a time
  // limit, but ends with false if the program exits first. The caller provides an existing
  // directory.
  bool Start(const std::string& dir) {
    const std::string path = SPACETD_BINARY_DIR "/spacetd-boards";
    config = dir + "/boards.json";
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // The child needs only the write end, which is now its standard output.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = {path, "--db", dir + "/boards.sqlite", "--port", "0", "--write-config", config};
    // The pointers lead into the strings of args, so args must stay alive and unchanged until the
    // spawn call returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end. Otherwise read would never see the end of the output if
    // the program died early, and the loop below would hang.
    close(fds[1]);
    out_ = fds[0];
    if (rc != 0) return false;
    std::string text;
    char buffer[256];
    // Searches the collected text rather than the last buffer, since the phrase may be split
    // between two reads.
    while (text.find("listening on") == std::string::npos) {
      ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) return false;
      text.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  // Waits for the program to exit, so nothing writes to its directory afterwards and no zombie is
  // left behind.
  ~BoardsProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  std::string config;

 private:
  // 0 means not started. The destructor must test for it, because kill with pid 0 signals the
  // test's own process group.
  pid_t pid_ = 0;
  int out_ = -1;
};

using BoardsProcessTest = LeaderboardTest;

TEST_F(BoardsProcessTest, TheRoundSelectWindowReadsBackTheRecordTheResultsWindowSent) {
  const std::string path = SPACETD_BINARY_DIR "/spacetd-boards";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not built";
  boards.reset();
  char pattern[] = "/tmp/spacetd-boardsproc-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  {
    // Lives in an inner block so that the program has ended before the directory is removed.
    BoardsProcess server;
    ASSERT_TRUE(server.Start(dir));
    std::string error;
    auto settings = DreamloSettings::ReadFile(server.config, error);
    ASSERT_TRUE(settings) << error;
    DreamloSettings::Set(*settings);
    // Drives the HTTP client from the frame loop. The handle is kept because the hook must be
    // removed at the end of the test.
    int hook = engine::World::AddHook(engine::EPhase::FrameStart, -100, [] { engine::HttpClient::Poll(); });

    // The results window's two uploads, as the first campaign's round 2 of level 1 ends.
    client->InitDreamlo(true, 0);
    WaveSpawner::roundIndex = 1;
    PlayerController::NickName = "Ace of_Space";
    // 0.63 and 84.4 seconds are chosen to show the rounding: the table below returns accuracy 0.63
    // and time 84.
    client->RequestUpdateRound(RoundStat("dev1", PlayerController::NickName, 17, 0.63f, 84.4f, 4321));
    client->UpdateScore(-1, 9876);
    Settle();
    ASSERT_EQ(rounds.size(), 1u);
    ASSERT_TRUE(rounds.got[0]);
    EXPECT_EQ(rounds.got[0]->nickName, "Ace of_Space");
    EXPECT_EQ(rounds.got[0]->score, 4321);
    ASSERT_EQ(scores.size(), 1u);
    ASSERT_TRUE(scores.got[0]);
    ASSERT_EQ(scores.got[0]->size(), 1u);
    EXPECT_EQ((*scores.got[0])[0].score, 9876);
    EXPECT_EQ((*scores.got[0])[0].round, 1);

    // The next scene's round-select window asks for the table.
    auto* next = engine::GameObject::Create("NextScene")->AddComponent<DreamloScores>();
    std::vector<DreamloScore> table;
    // The list pointer is null when a download fails, and the records are copied because the
    // pointer is only used during the event.
    next->OnTableUpdated.Subscribe([&](const std::vector<DreamloScore>* list) { if (list) table = *list; });
    next->InitDreamlo(true, 0);
    next->RequestScoreTable();
    Settle();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].level, 0);
    EXPECT_EQ(table[0].round, 1);
    EXPECT_EQ(table[0].device_id, "dev1");
    EXPECT_EQ(table[0].killed, 17);
    EXPECT_FLOAT_EQ(table[0].accuracy, 0.63f);
    EXPECT_EQ(table[0].time, 84);
    EXPECT_EQ(table[0].nickName, "Ace of_Space");
    engine::World::RemoveHook(hook);
    // Closes the kept-alive connections, so the server stops at once.
    engine::HttpClient::Shutdown();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace spacetd::test
