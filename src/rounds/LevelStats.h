// LevelStats: the round records of one campaign level or survival difficulty, by round index.
#pragma once
#include <memory>
#include <vector>

#include "rounds/RoundStats.h"

namespace spacetd {

class LevelStats {
 public:
  std::vector<RoundStatsPtr> roundList;

  /// The round's records, first appending empty ones until the list is long enough.
  RoundStats& GetRoundStats(int round);
};

using LevelStatsPtr = std::shared_ptr<LevelStats>;

}  // namespace spacetd
