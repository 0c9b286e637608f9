// The built spacetd-server program: started on a free port, two clients play a room on it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "NetTestRig.h"

extern char** environ;

namespace engine::nettest {
namespace {

/// The server program with its standard output on a pipe.
class ServerProcess {
 public:
  bool Start(const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = {path, "--port", "0", "--bind", "127.0.0.1", "--max-users", "10"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
    return rc == 0;
  }

  /// Reads the output until a line matches; the first group of the match.
  std::string WaitFor(const std::regex& pattern, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      std::smatch match;
      if (std::regex_search(text_, match, pattern)) return match.size() > 1 ? match[1].str() : match[0].str();
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[512];
      ssize_t n = read(out_, buffer, sizeof(buffer));
      if (n <= 0) break;
      text_.append(buffer, static_cast<size_t>(n));
    }
    return {};
  }

  /// Sends SIGTERM and returns the exit status (-1 if it did not exit normally in time).
  int Terminate(int timeoutMs) {
    kill(pid_, SIGTERM);
    for (int waited = 0; waited < timeoutMs; waited += 10) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  const std::string& Output() const { return text_; }

  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

 private:
  pid_t pid_ = 0;
  int out_ = -1;
  std::string text_;
};

TEST(ServerProcess, TwoClientsPlayARoomOnTheRealServer) {
  const std::string path = SPACETD_BINARY_DIR "/spacetd-server";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not built";
  ServerProcess server;
  ASSERT_TRUE(server.Start(path));
  std::string port = server.WaitFor(std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"), 5000);
  ASSERT_FALSE(port.empty()) << server.Output();

  auto makeClient = [&](const std::string& nick) {
    NetClientSettings settings;
    settings.nickName = nick;
    settings.regions.Add(Region{"local", "127.0.0.1", static_cast<uint16_t>(std::stoi(port))});
    settings.log = TestLog(nick);
    return std::make_unique<NetClient>(settings);
  };
  auto host = makeClient("Host");
  auto guest = makeClient("Guest");
  Recorder hostRec, guestRec;
  host->AddListener(&hostRec);
  guest->AddListener(&guestRec);
  auto pumpUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
      host->Service();
      guest->Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };

  ASSERT_TRUE(host->ConnectToBestRegion());
  ASSERT_TRUE(guest->ConnectToRegion("local"));
  ASSERT_TRUE(pumpUntil([&] { return hostRec.connected && guestRec.connected; }));
  RoomOptions options;
  options.maxPlayers = 2;
  options.customProperties = {{"m", int32_t(1)}};
  ASSERT_TRUE(host->CreateRoom(options));
  ASSERT_TRUE(pumpUntil([&] { return host->InRoom(); }));
  int view = host->Instantiate("Station", {}, {});
  host->Rpc(view, "StUpg", ERpcTarget::AllBuffered, {uint8_t(10)});
  ASSERT_TRUE(guest->JoinRoom(host->CurrentRoom()->name));
  ASSERT_TRUE(pumpUntil([&] { return guestRec.rpcs.size() == 1; }));
  EXPECT_EQ(guestRec.instantiated.at(0).viewId, view);
  EXPECT_EQ(guestRec.rpcs[0].senderActor, 1);
  EXPECT_EQ(guest->CurrentRoom()->properties.at("m").AsInt32(), 1);

  EXPECT_EQ(server.Terminate(3000), 0) << server.Output();
  ASSERT_TRUE(pumpUntil([&] { return !hostRec.disconnects.empty() && !guestRec.disconnects.empty(); }));
  EXPECT_EQ(hostRec.disconnects[0], EDisconnectCause::DisconnectByServer);
  EXPECT_NE(server.WaitFor(std::regex("stopped"), 1000), "");
}

}  // namespace
}  // namespace engine::nettest
