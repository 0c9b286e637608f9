// The built spacetd-server as a child process: started, watched, measured and always stopped.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace spacetd::bench {

/// The server dies with the thread that started it (even if this program crashes), and its
/// output is drained all the time so a chatty server never blocks on a full pipe.
class SpawnedServer {
 public:
  SpawnedServer() = default;
  SpawnedServer(const SpawnedServer&) = delete;
  SpawnedServer& operator=(const SpawnedServer&) = delete;
  ~SpawnedServer() { Stop(); }

  /// Starts `path` with `args`; false if it could not be started.
  bool Start(const std::string& path, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    // Everything the child needs is built before the fork: after it only exec-safe calls run.
    std::vector<std::string> all = {path};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
      close(fds[0]);
      close(fds[1]);
      return false;
    }
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      dup2(fds[1], STDOUT_FILENO);
      dup2(fds[1], STDERR_FILENO);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
    drain_ = std::thread([this] { Drain(); });
    return true;
  }

  /// The port from the server's "listening on ADDR:PORT" line; 0 if none came in time.
  uint16_t WaitForPort(int timeoutMs) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return port_ != 0 || ended_; });
    return port_;
  }

  /// Every port the server listens on, the region's first.
  std::vector<uint16_t> Ports() {
    std::lock_guard lock(mutex_);
    return ports_;
  }

  bool Alive() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    pid_ = 0;
    return false;
  }

  pid_t Pid() const { return pid_; }

  /// User plus system CPU seconds the server has used so far (0 once it is gone).
  double CpuSeconds() const {
    if (pid_ <= 0) return 0.0;
    return StatCpuSeconds("/proc/" + std::to_string(pid_) + "/stat");
  }

  /// The same for each of the server's threads, by thread id.
  std::map<long, double> ThreadCpuSeconds() const {
    std::map<long, double> threads;
    if (pid_ <= 0) return threads;
    std::error_code error;
    std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
    for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
      long tid = std::strtol(entry.path().filename().c_str(), nullptr, 10);
      threads[tid] = StatCpuSeconds(entry.path().string() + "/stat");
    }
    return threads;
  }

  static double StatCpuSeconds(const std::string& path) {
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields after it start at state (field 3).
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double user = 0.0, system = 0.0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
      if (index == 14) user = std::stod(field);
      if (index == 15) system = std::stod(field);
    }
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  /// The last lines the server printed, for failure messages.
  std::string Tail() {
    std::lock_guard lock(mutex_);
    return tail_;
  }

  /// SIGTERM, then SIGKILL if it has not exited within `graceMs`. Safe to call more than once.
  void Stop(int graceMs = 2000) {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      bool exited = false;
      for (int waited = 0; waited < graceMs && !exited; waited += 10) {
        exited = waitpid(pid_, nullptr, WNOHANG) == pid_;
        if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!exited) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
      pid_ = 0;
    }
    if (drain_.joinable()) drain_.join();
    if (out_ >= 0) close(out_);
    out_ = -1;
  }

 private:
  static constexpr size_t kTailBytes = 4096;

  void Drain() {
    std::string pending;
    char buffer[4096];
    for (;;) {
      ssize_t n = read(out_, buffer, sizeof(buffer));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      std::lock_guard lock(mutex_);
      tail_.append(buffer, static_cast<size_t>(n));
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] != '\n') {
          if (line_.size() < 1024) line_.push_back(buffer[i]);
          continue;
        }
        FindPort(line_);
        line_.clear();
      }
      if (tail_.size() > 2 * kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }

  /// Every "listening on ADDR:PORT" line: the first is the region's port, the others the ports of
  /// the server's further threads.
  void FindPort(const std::string& text) {
    const std::string marker = "listening on ";
    size_t at = text.find(marker);
    if (at == std::string::npos) return;
    std::string line = text.substr(at + marker.size());
    size_t colon = line.rfind(':');
    if (colon == std::string::npos) return;
    long port = std::strtol(line.c_str() + colon + 1, nullptr, 10);
    if (port <= 0 || port > 65535) return;
    if (port_ == 0) port_ = static_cast<uint16_t>(port);
    ports_.push_back(static_cast<uint16_t>(port));
    changed_.notify_all();
  }

  pid_t pid_ = 0;
  int out_ = -1;
  std::thread drain_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string tail_;
  uint16_t port_ = 0;
  std::vector<uint16_t> ports_;
  std::string line_;
  bool ended_ = false;
};

}  // namespace spacetd::bench
