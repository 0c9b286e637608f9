// A redis-server of a test's own: a password, a free loopback port and no data kept on disk. It
// can be stopped, paused (SIGSTOP) and started again, empty, on the same port.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>

#include "support/ChildProcess.h"

namespace engine::nettest {

class RedisServerProcess : public spacetd::testsupport::ChildProcess {
 public:
  /// The installed redis-server, empty when there is none.
  static std::string Find() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
      std::filesystem::path path = std::filesystem::path(dir) / "redis-server";
      if (std::filesystem::exists(path)) return path.string();
    }
    return {};
  }

  ~RedisServerProcess() override {
    Kill();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  /// Starts it (again, on the same port after the first time) and waits until it takes connections.
  bool Start() {
    if (dir_.empty() && !Prepare()) return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (port_ == 0 || attempt > 0) port_ = FreeTcpPort();
      std::ofstream(dir_ + "/redis.conf") << "port " << port_ << "\nbind 127.0.0.1\nsave \"\"\nappendonly no\n"
                                          << "requirepass " << password_ << "\ndir " << dir_ << "\n";
      Kill();
      size_t mark = Mark();
      if (!ChildProcess::Start({Find(), dir_ + "/redis.conf"})) return false;
      if (!WaitFor(std::regex("Ready to accept connections"), 20000, mark).empty()) return true;
      // Another program took the port since it was found free: try another.
      if (WaitFor(std::regex("already in use"), 0, mark).empty()) return false;
    }
    return false;
  }

  uint16_t Port() const { return port_; }
  std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  const std::string& Password() const { return password_; }
  /// A file holding the password, readable by its owner only.
  const std::string& AuthFile() const { return authFile_; }

  /// A loopback TCP port nobody listens on now.
  static uint16_t FreeTcpPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
  }

 private:
  bool Prepare() {
    char dir[] = "/tmp/spacetd-redis-XXXXXX";
    if (!mkdtemp(dir)) return false;
    dir_ = dir;
    std::random_device random;
    password_ = "pw-" + std::to_string(random()) + "-" + std::to_string(random());
    authFile_ = dir_ + "/auth";
    std::ofstream(authFile_) << password_ << "\n";
    chmod(authFile_.c_str(), 0600);
    return true;
  }

  std::string dir_;
  std::string password_;
  std::string authFile_;
  uint16_t port_ = 0;
};

}  // namespace engine::nettest
