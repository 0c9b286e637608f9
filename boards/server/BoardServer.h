// BoardServer: the local board server's HTTP side. It speaks the web leaderboard service's four
// request paths under "/lb/" plus a board code:
//   <private>/add/<name>/<score>[/<seconds>[/<text>]]       stores an entry, answers "OK"
//   <private>/add-pipe/<name>/<score>[/<seconds>[/<text>]]  stores it and answers the whole board
//   <public>/pipe                                           the whole board, best first
//   <public>/pipe-get/<name>                                one entry's line, or nothing
// Reply lines are "name|score|seconds|text|date|position". Each path segment is percent-decoded
// on its own, so an escaped "/" stays inside its field. The ban board (which also holds the last
// published version) takes no adds here: only the server's admin commands write it, so its
// write code never has to leave the server.
#pragma once
#include <optional>
#include <string>
#include <vector>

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
  /// The board written by the admin commands only.
  static constexpr const char* kBanBoard = "ban";
  /// The largest reply the game takes (its HTTP client's cap).
  static constexpr size_t kClientReplyBytes = 4 * 1024 * 1024;
  /// Longest name and text stored; longer ones are refused.
  static constexpr size_t kMaxNameBytes = 160;
  static constexpr size_t kMaxTextBytes = 320;
  /// The longest reply line: name and text at their limits, score and seconds at 32-bit widths,
  /// the date, a seven-digit position, five separators and the line break.
  static constexpr size_t kMaxLineBytes = kMaxNameBytes + kMaxTextBytes + 11 + 11 + 19 + 7 + 6;
  /// The most entries a board may keep, so that a whole board at the limits fits in one reply.
  static constexpr int kMaxCapacity = static_cast<int>(kClientReplyBytes / kMaxLineBytes);

  explicit BoardServer(BoardStore& store) : store_(store) {}

  /// Answers one request target (path and optional query, as sent).
  ServerReply Handle(const std::string& target);
  /// Serves `server`'s GET requests from this board server.
  void Mount(httplib::Server& server);

  /// "%41b" is "Ab"; a malformed escape is kept as it stands.
  static std::string PercentDecode(const std::string& text);

  // [SECTION] Admin commands: the server's own path to the ban board, never a request's.
  /// Puts a device id (letters and digits) on the ban board; false with the reason in `error`.
  bool Ban(const std::string& deviceId, std::string& error);
  /// Takes a device id off the ban board.
  bool Unban(const std::string& deviceId, std::string& error);
  /// The last published version, which the game reads from the ban board's "LAST_VERSION" entry.
  bool SetLastVersion(const std::string& version, std::string& error);

 private:
  ServerReply Add(const std::string& code, const std::vector<std::string>& args, bool pipe);
  /// Puts `name` (with `text`) on the ban board, or takes it off.
  bool WriteBanBoard(const std::string& name, const std::string& text, bool remove, std::string& error);

  BoardStore& store_;
};

}  // namespace boards
