// The text rules of the web leaderboard service's replies and requests: lines, "|" fields,
// lenient numbers and the escaping of names sent inside a request path.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spacetd {

class DreamloFormat {
 public:
  /// The most lines of one reply that are read: more than a board ever holds, so only a
  /// hostile or broken reply is cut short.
  static constexpr size_t kMaxReplyLines = 10000;

  /// A reply split on "\n" with the empty pieces dropped, at most `maxLines` of them (`cut`, when
  /// given, says whether more were left unread); no reply or an empty one has no lines.
  static std::vector<std::string> SplitLines(const std::optional<std::string>& reply, size_t maxLines = kMaxReplyLines,
                                             bool* cut = nullptr);
  /// Split on `separator`, keeping empty pieces.
  static std::vector<std::string> Split(std::string_view text, char separator);
  /// The fields of a board line: name, score, seconds, text, then the service's own extras.
  static std::vector<std::string> SplitFields(std::string_view line) { return Split(line, '|'); }
  /// parts[from..] joined with `separator`; empty when `from` is past the end.
  static std::string Join(const std::vector<std::string>& parts, size_t from, char separator);
  /// A decimal 32-bit integer (optional sign, surrounding spaces allowed); anything else is 0.
  static int CheckInt(std::string_view text);
  /// Percent-encodes (UTF-8 bytes) everything but the unreserved letters, digits and "-._~", so no
  /// text can add a path segment, a query or a fragment to a request.
  static std::string UriEscape(std::string_view text);
  /// A nickname as it goes into an entry: every "/" and "|" removed, then escaped.
  static std::string EscapeNickname(std::string_view nickName);
  /// Starts with `prefix`.
  static bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
  }
};

}  // namespace spacetd
