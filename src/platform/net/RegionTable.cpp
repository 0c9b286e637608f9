// The room servers the client may use, by region code.
#include "platform/net/RegionTable.h"

#include <charconv>

namespace engine {
namespace {

// Returns a view into the caller's text, not a copy, so the result lives only as long as that
// text. Text made only of spacing gives an empty view.
std::string_view Trim(std::string_view s) {
  // '\r' is cut too, so a line that ends in "\r\n" leaves no stray character after its port.
  const char* space = " \t\r";
  size_t first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(space);
  return s.substr(first, last - first + 1);
}

bool ParsePort(std::string_view text, uint16_t& port) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "5055x"; 70000 fits in `value` and is caught by
  // the range. `port` is written only on success.
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

std::string_view RegionTable::CutCode(std::string_view code) { return code.substr(0, code.find('/')); }

std::optional<RegionTable> RegionTable::Parse(std::string_view text, std::string* error) {
  RegionTable table;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) -> std::optional<RegionTable> {
    if (error) *error = "region table line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++lineNumber;
    size_t newline = text.find('\n');
    // Without a newline the count is npos and substr takes all that is left, so the last line
    // needs no line break.
    std::string_view line = Trim(text.substr(0, newline));
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    if (line.empty() || line.front() == '#') continue;

    size_t gap = line.find_first_of(" \t");
    if (gap == std::string_view::npos) return fail("expected \"code host:port\"");
    std::string_view code = line.substr(0, gap);
    std::string_view address = Trim(line.substr(gap));
    // The last colon splits the address, so "::1:5055" gives host "::1" and port 5055.
    size_t colon = address.rfind(':');
    // Find cuts its argument at '/', so a stored code containing one could never match.
    if (code.find('/') != std::string_view::npos) return fail("a region code has no '/'");
    if (colon == std::string_view::npos || colon == 0 || address.find_first_of(" \t") != std::string_view::npos) {
      return fail("expected host:port after the code");
    }
    Region region{std::string(code), std::string(address.substr(0, colon)), 0};
    if (!ParsePort(address.substr(colon + 1), region.port)) return fail("the port must be 1..65535");
    if (table.Find(region.code)) return fail("region \"" + region.code + "\" is listed twice");
    table.regions_.push_back(std::move(region));
  }
  return table;
}

void RegionTable::Add(Region region) {
  // A replaced region keeps its place in the list; a new code goes to the end.
  for (Region& existing : regions_) {
    if (existing.code == region.code) {
      existing = std::move(region);
      return;
    }
  }
  regions_.push_back(std::move(region));
}

// The pointer aims into `regions_`, so an Add that grows the vector can leave it dangling.
const Region* RegionTable::Find(std::string_view code) const {
  code = CutCode(code);
  for (const Region& region : regions_) {
    if (region.code == code) return &region;
  }
  return nullptr;
}

}  // namespace engine
