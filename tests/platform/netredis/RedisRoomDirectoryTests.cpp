// The room directory in Redis, driven directly: its options, and two directories in one test
// standing for two processes of a region on a redis-server of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/netredis/RedisLink.h"
#include "platform/netredis/RedisRoomDirectory.h"
#include "platform/netredis/RedisServerProcess.h"

namespace engine::netserver {
namespace {

using nettest::RedisServerProcess;

TEST(RedisDirectoryOptions, AddressesParseAndOnesHoldingAPasswordAreRefused) {
  struct Case {
    const char* url;
    const char* host;  // null: refused
    uint16_t port;
  };
  const Case cases[] = {
      {"redis://10.0.0.5:7000", "10.0.0.5", 7000},
      {"redis://directory.example", "directory.example", 6379},
      {"redis://[::1]:6380", "::1", 6380},
      {"http://10.0.0.5:7000", nullptr, 0},
      {"redis://:7000", nullptr, 0},
      {"redis://host:0", nullptr, 0},
      {"redis://host:65536", nullptr, 0},
      {"redis://host:12x", nullptr, 0},
      {"redis://host:7000/2", nullptr, 0},
      {"redis://user:secret@host:7000", nullptr, 0},
  };
  for (const Case& c : cases) {
    std::string host, error;
    uint16_t port = 0;
    bool parsed = RedisRoomDirectory::ParseAddress(c.url, host, port, error);
    EXPECT_EQ(parsed, c.host != nullptr) << c.url << ": " << error;
    if (!parsed) {
      EXPECT_FALSE(error.empty()) << c.url;
      EXPECT_EQ(error.find("secret"), std::string::npos) << "the reason never repeats the password";
      continue;
    }
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
  }
  std::string host, error;
  uint16_t port = 0;
  RedisRoomDirectory::ParseAddress("redis://user:secret@host:7000", host, port, error);
  EXPECT_NE(error.find("--directory-auth"), std::string::npos) << error;
}

TEST(RedisDirectoryOptions, ThePasswordFileHoldsOneLineAndOthersReadingItIsWarnedOf) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("spacetd-auth-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char* text;  // null: no file at all
    const char* password;  // null: refused
  };
  const Case cases[] = {
      {"s3cret\n", "s3cret"}, {"s3cret", "s3cret"},     {"s3cret\r\n", "s3cret"}, {"s3cret\n\n", "s3cret"},
      {"", nullptr},          {"\n", nullptr},          {"one\ntwo\n", nullptr},  {nullptr, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = (dir / ("auth" + std::to_string(n++))).string();
    if (c.text) {
      std::ofstream(path, std::ios::binary) << c.text;
      chmod(path.c_str(), 0600);
    }
    std::string password, error, warning;
    bool read = RedisRoomDirectory::ReadPasswordFile(path, password, error, warning);
    EXPECT_EQ(read, c.password != nullptr) << path << ": " << error;
    if (read) {
      EXPECT_EQ(password, c.password);
    } else {
      EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(warning.empty()) << warning;
  }
  std::string path = (dir / "shared").string();
  std::ofstream(path) << "s3cret\n";
  chmod(path.c_str(), 0644);
  std::string password, error, warning;
  EXPECT_TRUE(RedisRoomDirectory::ReadPasswordFile(path, password, error, warning));
  EXPECT_NE(warning.find("other users"), std::string::npos) << warning;
  std::filesystem::remove_all(dir);
}

/// Two directories of one region, as two processes would hold them.
class RedisDirectories : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RedisServerProcess::Find().empty()) GTEST_SKIP() << "redis-server is not installed (scripts/packages.txt lists it)";
    ASSERT_TRUE(redis_.Start()) << redis_.Output();
  }

  std::unique_ptr<RedisRoomDirectory> Open(const std::string& password, const std::string& who) {
    RedisRoomDirectory::Options options;
    options.host = "127.0.0.1";
    options.port = redis_.Port();
    options.password = password;
    options.log = [this, who](const std::string& line) {
      std::lock_guard lock(logMutex_);
      log_ += who + ": " + line + "\n";
    };
    auto directory = std::make_unique<RedisRoomDirectory>(std::move(options));
    return directory->Open() ? std::move(directory) : nullptr;
  }

  std::string Log() {
    std::lock_guard lock(logMutex_);
    return log_;
  }

  static bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  RedisServerProcess redis_;
  std::mutex logMutex_;
  std::string log_;
};

TEST_F(RedisDirectories, AWrongPasswordKeepsTheProcessOutAndIsNeverLogged) {
  EXPECT_EQ(Open("not-" + redis_.Password(), "wrong"), nullptr);
  EXPECT_EQ(Open("", "none"), nullptr);
  EXPECT_NE(Log().find("cannot reach"), std::string::npos) << Log();
  EXPECT_EQ(Log().find(redis_.Password()), std::string::npos) << Log();
}

TEST_F(RedisDirectories, RoomsNamesAndKeptPlacesAreTheRegionsAndALapsedProcessComesBack) {
  auto first = Open(redis_.Password(), "first");
  auto second = Open(redis_.Password(), "second");
  ASSERT_TRUE(first && second) << Log();
  int one = first->AddServer({"host-one", 5055});
  int two = second->AddServer({"host-two", 5056});
  // The region's clock: both count from the first process's start.
  EXPECT_NEAR(first->StartClock(100.0), second->StartClock(100.0), 0.05);

  // A room of the first is found by the second, with the address to send players to; its name
  // is taken for both.
  const std::string key = std::string("8\n") + "Keep";
  ASSERT_EQ(first->AddRoom(key, one, "1.2.3.4", 10, 10, 64), RoomDirectory::EAddRoom::Added);
  EXPECT_EQ(second->ServerOf(key), one);
  EXPECT_EQ(second->AddressOf(one).host, "host-one");
  EXPECT_EQ(second->AddressOf(one).port, 5055);
  EXPECT_EQ(second->AddRoom(key, two, "5.6.7.8", 10, 10, 64), RoomDirectory::EAddRoom::NameTaken);
  // Rooms per address count across both.
  EXPECT_EQ(second->AddRoom("8\nOther", two, "1.2.3.4", 1, 1, 64), RoomDirectory::EAddRoom::PerAddress);

  // Places kept for an address on one process count on the other.
  first->PublishTally(one, 3, {{"1.2.3.4", 2}});
  EXPECT_TRUE(WaitUntil([&] { return second->KeptElsewhere(two, "1.2.3.4") == 2; }));
  EXPECT_EQ(first->KeptElsewhere(one, "1.2.3.4"), 0) << "a server's own places are its own to count";

  // A process whose beat lapsed (here: its heartbeat key taken away) leaves the region, and comes
  // back by itself with what it holds.
  RedisLink link;
  ASSERT_TRUE(link.Connect("127.0.0.1", redis_.Port(), redis_.Password(), 1.0)) << link.Error();
  RedisLink::Reply reply;
  ASSERT_TRUE(link.Call({"DEL", "spacetd:alive:" + std::to_string(first->Process())}, reply));
  ASSERT_TRUE(WaitUntil([&] { return Log().find("first: region directory: lost") != std::string::npos; })) << Log();
  ASSERT_TRUE(WaitUntil([&] { return Log().find("first: region directory: back at") != std::string::npos; })) << Log();
  EXPECT_TRUE(WaitUntil([&] { return second->ServerOf(key) == one; }));
  EXPECT_TRUE(WaitUntil([&] { return second->KeptElsewhere(two, "1.2.3.4") == 2; }));

  // A clean exit frees its names and counts at once.
  first->Close();
  EXPECT_EQ(second->ServerOf(key), RoomDirectory::kNoServer);
  EXPECT_EQ(second->KeptElsewhere(two, "1.2.3.4"), 0);
  EXPECT_EQ(second->AddRoom(key, two, "5.6.7.8", 10, 10, 64), RoomDirectory::EAddRoom::Added);
}

}  // namespace
}  // namespace engine::netserver
