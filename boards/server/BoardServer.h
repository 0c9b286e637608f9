// BoardServer: the local board server's HTTP side. It speaks the web leaderboard service's four
// request paths under "/lb/" plus a board code:
//   <private>/add/<name>/<score>[/<seconds>[/<text>]]       stores an entry, answers "OK"
//   <private>/add-pipe/<name>/<score>[/<seconds>[/<text>]]  stores it and answers the whole board
//   <public>/pipe                                           the whole board, best first
//   <public>/pipe-get/<name>                                one entry's line, or nothing
// Reply lines are "name|score|seconds|text|date|position". Each path segment is percent-decoded
// on its own, so an escaped "/" stays inside its field.
#pragma once
#include <string>

#include "BoardStore.h"

namespace httplib {
class Server;
}

namespace boards {

struct ServerReply {
  int status = 200;
  std::string body;
};

class BoardServer {
 public:
  /// Longest name and text stored; longer ones are refused.
  static constexpr size_t kMaxNameBytes = 256;
  static constexpr size_t kMaxTextBytes = 1024;

  explicit BoardServer(BoardStore& store) : store_(store) {}

  /// Answers one request target (path and optional query, as sent).
  ServerReply Handle(const std::string& target);
  /// Serves `server`'s GET requests from this board server.
  void Mount(httplib::Server& server);

  /// "%41b" is "Ab"; a malformed escape is kept as it stands.
  static std::string PercentDecode(const std::string& text);

 private:
  ServerReply Add(const std::string& code, const std::vector<std::string>& args, bool pipe);

  BoardStore& store_;
};

}  // namespace boards
