// The built spacetd-server as a child process, its output read all the time so it never blocks.
#pragma once

#include <poll.h>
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

namespace engine::nettest {

class ServerProcess {
 public:
  /// Starts the server on a free loopback port with `extra` arguments after the standard ones.
  bool Start(const std::string& path, std::vector<std::string> extra = {"--max-users", "10"}) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = {path, "--port", "0", "--bind", "127.0.0.1"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
    if (rc != 0) {
      pid_ = 0;
      return false;
    }
    reader_ = std::thread([this] { Read(); });
    return true;
  }

  /// Waits until the output after `from` matches; the first group of the match (or the match).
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

  /// The counters line the server prints on SIGUSR1 (empty if none came).
  std::string Counters(int timeoutMs = 2000) {
    size_t from = Mark();
    kill(pid_, SIGUSR1);
    return WaitFor(std::regex("(counters:[^\\n]*)"), timeoutMs, from);
  }

  bool Alive() const { return pid_ > 0 && kill(pid_, 0) == 0; }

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

  std::string Output() {
    std::lock_guard lock(mutex_);
    return text_;
  }

  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (out_ >= 0) close(out_);
  }

 private:
  void Read() {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(out_, buffer, sizeof(buffer));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      std::lock_guard lock(mutex_);
      text_.append(buffer, static_cast<size_t>(n));
    }
  }

  pid_t pid_ = 0;
  int out_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::string text_;
};

}  // namespace engine::nettest
