// LevelStats.
#include "rounds/LevelStats.h"

namespace spacetd {

// Fills gaps and null slots on demand and treats negative rounds as 0: asking an empty list for
// round 5 creates six records.
RoundStats& LevelStats::GetRoundStats(int round) {
  size_t index = static_cast<size_t>(round < 0 ? 0 : round);
  while (roundList.size() <= index) roundList.push_back(std::make_shared<RoundStats>());
  if (!roundList[index]) roundList[index] = std::make_shared<RoundStats>();
  return *roundList[index];
}

}  // namespace spacetd
