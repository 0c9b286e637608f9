// WarpGatesSpawner: stand-in for the gate modes' spawner; only its reward multiplier exists yet.
#pragma once

namespace spacetd {

class WarpGatesSpawner {
 public:
  /// The gate modes' bounty multiplier, read by the match kill reward.
  static inline float ResourceMultiplier = 1;
};

}  // namespace spacetd
