// The board server's request paths.
#include "BoardServer.h"

#include <httplib.h>

#include <charconv>
#include <cstdint>

namespace boards {

namespace {

// Empty segments are kept: "/lb/x/pipe" gives "", "lb", "x", "pipe", and a trailing "/" adds one
// more empty segment. Handle relies on the leading empty one to know that the path began with "/".
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> segments;
  size_t start = 0;
  for (;;) {
    size_t end = path.find('/', start);
    segments.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return segments;
    start = end + 1;
  }
}

// A decimal 32-bit number; anything else counts as 0, as the game reads it.
int Number(const std::string& text) {
  // `from_chars` takes a minus sign but no plus sign or leading space, and reports a number out of
  // range as an error. So "-5" is -5, while "+5", "12x" and "3000000000" are all 0.
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// A field may hold neither the reply's separators nor control characters.
bool Storable(const std::string& field) {
  // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would otherwise
  // be negative and be refused as control characters.
  for (char c : field)
    if (c == '|' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

ServerReply Refuse(int status, const std::string& why) { return {status, why}; }

}  // namespace

std::string BoardServer::PercentDecode(const std::string& text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so "%4" at the end stays as it is. The result is not
    // scanned again: "%2541" becomes "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

ServerReply BoardServer::Handle(const std::string& target) {
  std::string path = target.substr(0, target.find_first_of("?#"));
  std::vector<std::string> segments = SplitPath(path);
  // "", "lb", code, operation, arguments...
  if (segments.size() < 4 || !segments[0].empty() || segments[1] != "lb") return Refuse(404, "not a board request");
  for (std::string& segment : segments) segment = PercentDecode(segment);
  const std::string& code = segments[2];
  const std::string& operation = segments[3];
  // For "/lb/code/add/ann/50" the arguments are "ann" and "50". A read request with the wrong
  // number of them matches no branch below and ends in the last 404.
  std::vector<std::string> args(segments.begin() + 4, segments.end());
  if (operation == "add" || operation == "add-pipe") return Add(code, args, operation == "add-pipe");
  if (operation == "pipe" && args.empty()) {
    auto board = store_.FindByPublic(code);
    if (!board) return Refuse(404, "unknown board");
    return {200, store_.Pipe(*board)};
  }
  if (operation == "pipe-get" && args.size() == 1) {
    auto board = store_.FindByPublic(code);
    if (!board) return Refuse(404, "unknown board");
    return {200, store_.Get(*board, args[0])};
  }
  return Refuse(404, "unknown request");
}

// Checks run from cheap to costly, and nothing is written until all have passed. `pipe` changes
// the reply only, not what is stored.
ServerReply BoardServer::Add(const std::string& code, const std::vector<std::string>& args, bool pipe) {
  if (args.size() < 2 || args.size() > 4) return Refuse(400, "add needs a name and a score");
  auto board = store_.FindByPrivate(code);
  if (!board) return Refuse(404, "unknown board");
  // The check goes by the board's name, so it holds whichever code the ban board was given.
  if (store_.NameOf(*board) == kBanBoard) return Refuse(403, "this board is written by the server's admin commands only");
  const std::string& name = args[0];
  const std::string text = args.size() > 3 ? args[3] : "";
  if (name.empty() || name.size() > kMaxNameBytes || text.size() > kMaxTextBytes)
    return Refuse(400, "name or text too long");
  if (!Storable(name) || !Storable(text)) return Refuse(400, "name or text holds \"|\" or a control character");
  // Seconds may be left out and then count as 0, just like a value that is not a number.
  const int seconds = args.size() > 2 ? Number(args[2]) : 0;
  // The store also reports success when the entry already had an equal or higher score and was
  // left alone, so the reply is "OK" then too.
  if (!store_.Add(*board, name, Number(args[1]), seconds, text)) return Refuse(500, "the board could not be written");
  if (!pipe) return {200, "OK"};
  // Add returns after its commit, so the board read here already reflects this write.
  return {200, store_.Pipe(*board)};
}

// [SECTION] Admin commands

namespace {

// Only ASCII letters and digits pass. The underscore in "LAST_VERSION" is refused, so neither Ban
// nor Unban can touch the version entry.
bool IsDeviceId(const std::string& id) {
  if (id.empty() || id.size() > BoardServer::kMaxNameBytes) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

constexpr const char* kVersionEntry = "LAST_VERSION";

}  // namespace

// Each entry here has score 1, so adding over an existing one would change nothing; hence the
// removal first. Removing a name that isn't there succeeds, so a first ban and a repeated unban
// both work.
bool BoardServer::WriteBanBoard(const std::string& name, const std::string& text, bool remove, std::string& error) {
  auto board = store_.FindByName(kBanBoard);
  if (!board) {
    error = "the database has no ban board";
    return false;
  }
  // The entry is replaced whole: a board entry is otherwise raised by a higher score only.
  if (store_.Remove(*board, name) && (remove || store_.Add(*board, name, 1, 0, text))) return true;
  error = "the ban board could not be written";
  return false;
}

bool BoardServer::Ban(const std::string& deviceId, std::string& error) {
  if (IsDeviceId(deviceId)) return WriteBanBoard(deviceId, "", false, error);
  error = "a device id is letters and digits only";
  return false;
}

bool BoardServer::Unban(const std::string& deviceId, std::string& error) {
  if (IsDeviceId(deviceId)) return WriteBanBoard(deviceId, "", true, error);
  error = "a device id is letters and digits only";
  return false;
}

bool BoardServer::SetLastVersion(const std::string& version, std::string& error) {
  // The version is stored as the entry's text, so it has to meet the same limits as the text of a
  // request.
  if (!version.empty() && version.size() <= kMaxTextBytes && Storable(version))
    return WriteBanBoard(kVersionEntry, version, false, error);
  error = "a version is 1 to " + std::to_string(kMaxTextBytes) + " bytes without \"|\" or control characters";
  return false;
}

void BoardServer::Mount(httplib::Server& server) {
  // The pattern takes each GET path, so unknown ones get Handle's 404. `request.target` is the
  // target as sent; httplib's `path` is already decoded, which would lose the difference between
  // "/" and "%2F". The handler holds `this`, so this object must outlive the server's use of it.
  server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    ServerReply reply = Handle(request.target);
    response.status = reply.status;
    response.set_content(reply.body, "text/plain; charset=utf-8");
  });
}

}  // namespace boards
