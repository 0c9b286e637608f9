// A built program as a child process for the process tests: its output (stdout, and stderr when
// asked) read all the time so it never blocks, waited on by pattern, signalled, and always stopped
// at the end.
#pragma once

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace spacetd::testsupport {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  virtual ~ChildProcess() { Kill(); }

  /// Starts `args[0]` with `args`; stderr joins stdout unless `withStderr` is off.
  bool Start(const std::vector<std::string>& args, bool withStderr = true) {
    int fds[2];
    if (args.empty() || pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (withStderr) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, copy[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid_ = 0;
      return false;
    }
    out_ = fds[0];
    reader_ = std::thread([this] { Read(); });
    return true;
  }

  /// The first group of the first match after `from` (or the whole match); empty on time-out.
  std::string WaitFor(const std::regex& pattern, int timeoutMs, size_t from = 0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
      {
        std::lock_guard lock(mutex_);
        std::smatch match;
        std::string tail = from < text_.size() ? text_.substr(from) : std::string();
        if (std::regex_search(tail, match, pattern)) return match.size() > 1 ? match[1].str() : match[0].str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return {};
  }

  /// How much output there is so far, to wait for what comes after it.
  size_t Mark() {
    std::lock_guard lock(mutex_);
    return text_.size();
  }

  std::string Output() {
    std::lock_guard lock(mutex_);
    return text_;
  }

  void Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
  }
  bool Alive() const { return pid_ > 0 && kill(pid_, 0) == 0; }

  /// The exit code once it has ended within `timeoutMs`; -1 when it did not (it is then killed).
  int Wait(int timeoutMs) {
    if (pid_ <= 0) return exitCode_;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        Kill();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = 0;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    Join();
    return exitCode_;
  }

  /// Sends SIGTERM and returns the exit status (-1 if it did not exit normally in time).
  int Terminate(int timeoutMs) {
    Signal(SIGTERM);
    return Wait(timeoutMs);
  }

  void Kill() {
    if (pid_ > 0) {
      kill(pid_, SIGCONT);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
    Join();
  }

 protected:
  pid_t pid_ = 0;

 private:
  void Read() {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(out_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      std::lock_guard lock(mutex_);
      text_.append(buffer, static_cast<size_t>(n));
    }
    close(out_);
    out_ = -1;
  }
  void Join() {
    if (reader_.joinable()) reader_.join();
  }

  int out_ = -1;
  int exitCode_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::string text_;
};

}  // namespace spacetd::testsupport
