// The service's text rules.
#include "leaderboards/DreamloFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace spacetd {

// Cuts service replies into lines and fields, reads numbers leniently, and escapes text for
// request paths. A reply goes through SplitLines, then Split on "|" and again on "_", with Join
// putting back together a last part that held separators itself. Nothing here reports malformed
// input as an error: it becomes an empty list, an empty piece or 0, and the callers decide what
// counts as an entry.
std::vector<std::string> DreamloFormat::SplitLines(const std::optional<std::string>& reply, size_t maxLines,
                                                   bool* cut) {
  std::vector<std::string> lines;
  if (cut) *cut = false;
  if (!reply) return lines;
  const std::string_view text = *reply;
  for (size_t start = 0; start < text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) {
      // The limit is tested only when another non-empty line turns up, so a reply of exactly
      // maxLines lines with line breaks after them is not reported as cut.
      if (lines.size() >= maxLines) {
        if (cut) *cut = true;
        break;
      }
      lines.emplace_back(text.substr(start, end - start));
    }
    start = end + 1;
  }
  return lines;
}

// There is one piece more than there are separators: "a||b" gives "a", "" and "b", and an empty
// text gives one empty piece. The result is therefore never empty.
std::vector<std::string> DreamloFormat::Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string DreamloFormat::Join(const std::vector<std::string>& parts, size_t from, char separator) {
  std::string joined;
  for (size_t i = from; i < parts.size(); ++i) {
    if (i > from) joined += separator;
    joined += parts[i];
  }
  return joined;
}

int DreamloFormat::CheckInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars accepts a minus sign but no plus sign, so one plus is taken off by hand and a
  // second one is refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return 0;
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Numbers beyond 32 bits and trailing rubbish both read as 0.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::string DreamloFormat::UriEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                      byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (unreserved) {
      escaped += c;
    } else {
      escaped += '%';
      // The high four bits come first, so a space, byte 0x20, becomes "%20".
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0f];
    }
  }
  return escaped;
}

// An underscore survives both steps, which is why entry formats put the nickname last and readers
// join the remaining parts.
std::string DreamloFormat::EscapeNickname(std::string_view nickName) {
  std::string stripped;
  for (char c : nickName)
    if (c != '/' && c != '|') stripped += c;
  return UriEscape(stripped);
}

}  // namespace spacetd
