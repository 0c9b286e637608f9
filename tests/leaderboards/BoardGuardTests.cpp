// The local board server against players who would harm others: the ban board's write code
// never leaves the server, no board outgrows what the game can load, concurrent adds are all
// kept, and slow clients neither hold honest ones up nor stay for ever.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "BoardServer.h"
#include "BoardStore.h"
#include "GuardedServer.h"
#include "LeaderboardFixture.h"
#include "platform/http/HttpClient.h"
#include "support/ChildProcess.h"

namespace spacetd::test {
namespace {

const std::string kBoardsProgram = SPACETD_BINARY_DIR "/spacetd-boards";

std::string TempDir(const char* name) {
  std::string pattern = std::string("/tmp/spacetd-") + name + "-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : "";
}

/// The built spacetd-boards on a free loopback port, writing the players' boards.json.
class BoardsProgram : public testsupport::ChildProcess {
 public:
  bool Serve(const std::string& dir) {
    config = dir + "/boards.json";
    if (!Start({kBoardsProgram, "--db", dir + "/boards.sqlite", "--port", "0", "--write-config", config})) return false;
    port = std::atoi(WaitFor(std::regex("listening on http://127\\.0\\.0\\.1:([0-9]+)/lb/"), 20000).c_str());
    return port > 0;
  }
  std::string config;
  int port = 0;
};

/// Runs spacetd-boards with `args` to its end; its exit code.
int RunBoards(const std::vector<std::string>& args) {
  testsupport::ChildProcess program;
  std::vector<std::string> all = {kBoardsProgram};
  all.insert(all.end(), args.begin(), args.end());
  if (!program.Start(all)) return -1;
  return program.Wait(60000);
}

/// A connection that sends `bytes` and then waits.
int SlowClient(int port, const std::string& bytes) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  if (!bytes.empty()) ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  return fd;
}

/// The server closed the connection (within `waitMs`; 0 looks without waiting).
bool ClosedByServer(int fd, int waitMs) {
  pollfd entry{fd, POLLIN, 0};
  if (::poll(&entry, 1, waitMs) <= 0) return false;
  char byte;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

using BoardsProgramTest = LeaderboardTest;

TEST_F(BoardsProgramTest, OnlyTheServersAdminCommandsWriteTheBanBoardAndThePlayersFileHasNoCodeForIt) {
  if (!std::filesystem::exists(kBoardsProgram)) GTEST_SKIP() << kBoardsProgram << " is not built";
  boards.reset();
  const std::string dir = TempDir("boardguard");
  ASSERT_FALSE(dir.empty());
  {
    BoardsProgram server;
    ASSERT_TRUE(server.Serve(dir)) << server.Output();
    std::ifstream file(server.config);
    const nlohmann::json players = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(players.is_object());
    EXPECT_FALSE(players.contains("privateBan"));
    ASSERT_TRUE(players.contains("publicBan"));

    // The ban board's write code, as the server keeps it.
    boards::BoardStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir + "/boards.sqlite", error)) << error;
    std::string banWrite;
    for (const boards::BoardCodes& board : store.Boards())
      if (board.name == "ban") banWrite = board.privateCode;
    ASSERT_FALSE(banWrite.empty());
    for (const auto& [field, value] : players.items()) EXPECT_NE(value, banWrite) << field;

    // A player who read a victim's id from a public board tries every code at hand, and an old
    // file's ban write code.
    const std::string victim = "0123456789abcdef0123456789abcdef";
    httplib::Client http("127.0.0.1", server.port);
    http.set_read_timeout(60);  // a busy machine may keep the server's workers waiting for seconds
    const std::string publicBan = players["publicBan"];
    const std::string campaignWrite = players["privateCampaignCode"];
    struct Forgery {
      std::string path;
      int status;
    };
    for (const Forgery& forged : {Forgery{"/lb/" + publicBan + "/add/" + victim + "/1", 404},
                                  Forgery{"/lb/" + publicBan + "/add-pipe/LAST_VERSION/1/0/9.9", 404},
                                  Forgery{"/lb/" + banWrite + "/add/" + victim + "/1", 403},
                                  Forgery{"/lb/" + banWrite + "/add-pipe/LAST_VERSION/1/0/9.9", 403},
                                  Forgery{"/lb/" + campaignWrite + "/add/" + victim + "/1", 200},
                                  Forgery{"/lb/" + campaignWrite + "/add/LAST_VERSION/1/0/9.9", 200}}) {
      auto reply = http.Get(forged.path.c_str());
      ASSERT_TRUE(reply) << forged.path;
      EXPECT_EQ(reply->status, forged.status) << forged.path;
    }
    for (const std::string& name : {victim, std::string("LAST_VERSION")}) {
      auto entry = http.Get(("/lb/" + publicBan + "/pipe-get/" + name).c_str());
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->body, "") << name;
    }

    // The admin commands, run beside the serving program, write the board.
    EXPECT_EQ(RunBoards({"--db", dir + "/boards.sqlite", "--ban", victim}), 0);
    EXPECT_EQ(RunBoards({"--db", dir + "/boards.sqlite", "--last-version", "2.5"}), 0);
    EXPECT_EQ(RunBoards({"--db", dir + "/boards.sqlite", "--ban", "not/an id"}), 1);

    // The victim's game, reading its settings from the players' file, finds the ban and the version.
    auto settings = DreamloSettings::ReadFile(server.config, error);
    ASSERT_TRUE(settings) << error;
    DreamloSettings::Set(*settings);
    int hook = engine::World::AddHook(engine::EPhase::FrameStart, -100, [] { engine::HttpClient::Poll(); });
    PlayerController::Player_ID = victim;
    std::vector<std::optional<std::string>> versions;
    auto* menu = engine::GameObject::Create("Menu")->AddComponent<DreamloScores>();
    menu->OnGetVersion.Subscribe([&](const std::optional<std::string>& version) { versions.push_back(version); });
    client->InitDreamlo(true, 0);
    Settle();
    EXPECT_TRUE(client->isBanned());
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0], "2.5");
    engine::World::RemoveHook(hook);
    engine::HttpClient::Shutdown();

    // Unbanned, a fresh install of the victim is free again.
    EXPECT_EQ(RunBoards({"--db", dir + "/boards.sqlite", "--unban", victim}), 0);
    auto entry = http.Get(("/lb/" + publicBan + "/pipe-get/" + victim).c_str());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->body, "");
  }
  std::filesystem::remove_all(dir);
}

TEST(BoardLimits, AWholeBoardAtTheNameAndTextLimitsFitsInOneReplyTheGameTakes) {
  using boards::BoardServer;
  EXPECT_LE(BoardServer::kClientReplyBytes, engine::HttpClient::kMaxReplyBytes);
  EXPECT_LE(BoardServer::kMaxLineBytes * static_cast<size_t>(BoardServer::kMaxCapacity), engine::HttpClient::kMaxReplyBytes);
  EXPECT_GE(BoardServer::kMaxCapacity, boards::BoardStore::kDefaultCapacity);

  const std::string dir = TempDir("boardlimits");
  boards::BoardStore store;
  std::string error;
  ASSERT_TRUE(store.Open(dir + "/boards.sqlite", error)) << error;
  ASSERT_TRUE(store.EnsureBoards({"easy"}, error)) << error;
  BoardServer server(store);
  const boards::BoardCodes codes = store.Boards()[0];
  const std::string add = "/lb/" + codes.privateCode + "/add/";
  const std::string name(BoardServer::kMaxNameBytes - 3, 'n');
  const std::string text(BoardServer::kMaxTextBytes, 't');
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(server.Handle(add + name + std::to_string(100 + i) + "/" + std::to_string(INT_MIN) + "/" +
                            std::to_string(INT_MIN) + "/" + text).body, "OK");
  EXPECT_EQ(server.Handle(add + name + "1000/1/1/t").status, 400);
  EXPECT_EQ(server.Handle(add + "n/1/1/" + text + "t").status, 400);
  const std::string board = server.Handle("/lb/" + codes.publicCode + "/pipe").body;
  for (size_t start = 0, end; (end = board.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end + 1 - start, BoardServer::kMaxLineBytes);
  std::filesystem::remove_all(dir);

  if (!std::filesystem::exists(kBoardsProgram)) GTEST_SKIP() << kBoardsProgram << " is not built";
  EXPECT_EQ(RunBoards({"--db", "/nonexistent/boards.sqlite", "--capacity", std::to_string(BoardServer::kMaxCapacity + 1)}), 2);
}

TEST(BoardStoreWrites, AddsFromManyThreadsAreAllCommittedAndTheWorstGoPastTheCapacity) {
  const std::string dir = TempDir("boardwrites");
  std::string error;
  {
    boards::BoardStore store;
    ASSERT_TRUE(store.Open(dir + "/boards.sqlite", error)) << error;
    ASSERT_TRUE(store.EnsureBoards({"easy"}, error)) << error;
    store.SetCapacity(100);
    const int64_t board = *store.FindByName("easy");
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < 40; ++i)
          if (!store.Add(board, "p" + std::to_string(t * 40 + i), t * 40 + i, 0, "")) ++failed;
      });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failed, 0);
    // A name raised, one removed: the board keeps its best 100 and counts right afterwards.
    EXPECT_TRUE(store.Add(board, "p0", 1000, 0, ""));
    EXPECT_TRUE(store.Remove(board, "p319"));
    EXPECT_TRUE(store.Add(board, "late", 500, 0, ""));
    EXPECT_TRUE(store.Add(board, "low", 1, 0, ""));
  }
  boards::BoardStore reopened;
  ASSERT_TRUE(reopened.Open(dir + "/boards.sqlite", error)) << error;
  const int64_t board = *reopened.FindByName("easy");
  std::vector<std::string> names;
  const std::string reply = reopened.Pipe(board);
  for (size_t start = 0, end; (end = reply.find('\n', start)) != std::string::npos; start = end + 1)
    names.push_back(reply.substr(start, reply.find('|', start) - start));
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(names[0], "p0");
  EXPECT_EQ(names[1], "late");
  EXPECT_EQ(names[2], "p318");
  EXPECT_EQ(names.back(), "p221");
  EXPECT_EQ(reopened.Get(board, "p221").substr(0, 9), "p221|221|");
  EXPECT_EQ(reopened.Get(board, "p221").substr(reopened.Get(board, "p221").rfind('|')), "|99");
  EXPECT_EQ(reopened.Get(board, "low"), "");
  std::filesystem::remove_all(dir);
}

TEST(BoardsProgram, SlowHeadersNeitherHoldHonestRequestsUpNorStayForEver) {
  if (!std::filesystem::exists(kBoardsProgram)) GTEST_SKIP() << kBoardsProgram << " is not built";
  const std::string dir = TempDir("boardslow");
  {
    BoardsProgram server;
    ASSERT_TRUE(server.Serve(dir)) << server.Output();
    std::ifstream file(server.config);
    const nlohmann::json players = nlohmann::json::parse(file, nullptr, false);
    std::vector<int> slow;
    for (int i = 0; i < 32; ++i) slow.push_back(SlowClient(server.port, "G"));
    for (int fd : slow) ASSERT_GE(fd, 0);

    // An honest player adds and reads while all of them hold their connections.
    httplib::Client http("127.0.0.1", server.port);
    http.set_read_timeout(60);  // a busy machine may keep the server's workers waiting for seconds
    const auto start = std::chrono::steady_clock::now();
    auto added = http.Get(("/lb/" + players["privateEasyCode"].get<std::string>() + "/add/u100_0_dev_Ann/50/1/2").c_str());
    auto read = http.Get(("/lb/" + players["publicEasyCode"].get<std::string>() + "/pipe-get/u100_0_dev_Ann").c_str());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->body, "OK");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->body.substr(0, 18), "u100_0_dev_Ann|50|");
    int stillOpen = 0;
    for (int fd : slow) stillOpen += ClosedByServer(fd, 0) ? 0 : 1;
    EXPECT_EQ(stillOpen, 32) << "the honest requests took " << ms << " ms";
    RecordProperty("honest_add_and_read_ms", std::to_string(ms));

    // The slow ones never finish their header, so the server closes them.
    for (int fd : slow) {
      EXPECT_TRUE(ClosedByServer(fd, 60000));
      ::close(fd);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(GuardedServer, PastTheBoundPerAddressTheOldestWaitingConnectionsAreClosed) {
  boards::GateLimits limits;
  limits.idleSeconds = 600;
  limits.headerSeconds = 600;
  limits.maxWaitingPerAddress = 4;
  boards::GuardedServer server(limits);
  server.Get("/hello", [](const httplib::Request&, httplib::Response& response) { response.set_content("hi", "text/plain"); });
  const int port = server.Bind("127.0.0.1", 0);
  std::thread listener([&] { server.listen_after_bind(); });
  // Stopped and joined however the test ends, so a failed check is reported, not a crash.
  struct Stop {
    boards::GuardedServer& server;
    std::thread& listener;
    ~Stop() {
      server.stop();
      if (listener.joinable()) listener.join();
    }
  } stopAtEnd{server, listener};
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  std::vector<int> idle;
  for (int i = 0; i < 6; ++i) idle.push_back(SlowClient(port, i % 2 ? "GET /hel" : ""));
  EXPECT_TRUE(ClosedByServer(idle[0], 60000));
  EXPECT_TRUE(ClosedByServer(idle[1], 60000));
  // A new client takes the place of the oldest one left, and is answered on its kept-open
  // connection as often as it asks.
  httplib::Client http("127.0.0.1", port);
  http.set_keep_alive(true);
  // A busy machine may keep the server's workers waiting for seconds.
  http.set_connection_timeout(60);
  http.set_read_timeout(60);
  http.set_write_timeout(60);
  for (int i = 0; i < 3; ++i) {
    auto reply = http.Get("/hello");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "hi");
  }
  EXPECT_TRUE(ClosedByServer(idle[2], 60000));
  for (size_t i = 3; i < idle.size(); ++i) EXPECT_FALSE(ClosedByServer(idle[i], 0)) << i;
  for (int fd : idle) ::close(fd);
  http.stop();
}

TEST(GuardedServer, AServerThatGoesWhileARequestRunsLetsItFinish) {
  std::atomic<bool> entered{false};
  std::atomic<bool> answered{false};
  std::thread client;
  {
    boards::GuardedServer server;
    server.Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
      entered = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      response.set_content("done", "text/plain");
    });
    const int port = server.Bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    client = std::thread([&, port] {
      httplib::Client http("127.0.0.1", port);
      http.set_keep_alive(true);  // the connection would go back to the gate after the reply
      http.set_read_timeout(60);
      auto reply = http.Get("/slow");
      answered = reply && reply->body == "done";
    });
    while (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.stop();
    listener.join();
  }  // the server goes while its worker still runs the request
  client.join();
  EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace spacetd::test
