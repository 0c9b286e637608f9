// RoundStats: the three records kept for one round: the best known result worldwide, this
// device's best and its last result.
#pragma once
#include <memory>

#include "rounds/RoundStat.h"

namespace spacetd {

class RoundStats {
 public:
  RoundStatPtr best;
  RoundStatPtr myBest;
  RoundStatPtr last;

  /// Merges a result: it becomes the best when it ties or beats it, or when the best has no
  /// device id; with setLast (this player's own result) also the last and, when at least as
  /// good, this device's best.
  void CheckAndUpdate(const RoundStatPtr& stat, bool setLast);
};

using RoundStatsPtr = std::shared_ptr<RoundStats>;

}  // namespace spacetd
