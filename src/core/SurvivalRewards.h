// SurvivalRewards: what a kill pays in survival under the selected difficulty: the bounty
// multiplier, which the survival spawner works out every round, and the score multiplier.
#pragma once

namespace spacetd {

struct SurvivalRewards {
  /// Kill rewards are multiplied by it; the survival spawner computes it.
  float BountyMultiplier = 0;
  float scoreMultiplier = 2;
};

}  // namespace spacetd
