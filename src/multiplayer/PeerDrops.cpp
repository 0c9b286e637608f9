// PeerDrops.
#include "multiplayer/PeerDrops.h"

#include <map>

#include "platform/engine/Log.h"

namespace spacetd {

namespace {
// Keeps one tally per kind of dropped traffic for the whole process, and logs a drop only when its
// tally reaches a power of two.
std::map<std::string, int>& Counts() {
  static std::map<std::string, int> counts;
  return counts;
}
// Subtracting one flips the lowest set bit: 8 & 7 is 0, but 6 & 5 is 4.
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }
}  // namespace

void PeerDrops::Drop(const std::string& kind, const std::string& detail) {
  int count = ++Counts()[kind];
  if (!PowerOfTwo(count)) return;
  std::string line = "match: dropped " + kind + " (" + std::to_string(count) + " so far)";
  if (!detail.empty()) line += ": " + detail;
  engine::Log::Warning(line);
}

int PeerDrops::Count(const std::string& kind) {
  auto it = Counts().find(kind);
  return it == Counts().end() ? 0 : it->second;
}

void PeerDrops::Reset() { Counts().clear(); }

}  // namespace spacetd
