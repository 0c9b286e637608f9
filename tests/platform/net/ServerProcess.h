// The built spacetd-server as a child process, its output read all the time so it never blocks.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace engine::nettest {

class ServerProcess : public spacetd::testsupport::ChildProcess {
 public:
  using ChildProcess::Start;

  /// Starts the server on a free loopback port with `extra` arguments after the standard ones.
  bool Start(const std::string& path, std::vector<std::string> extra = {"--max-users", "10"}) {
    std::vector<std::string> args = {path, "--port", "0", "--bind", "127.0.0.1"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Start(args, false);
  }

  /// The counters line the server prints on SIGUSR1 (empty if none came).
  std::string Counters(int timeoutMs = 10000) {
    size_t from = Mark();
    Signal(SIGUSR1);
    return WaitFor(std::regex("(counters:[^\\n]*)"), timeoutMs, from);
  }
};

}  // namespace engine::nettest
