// AuroraSpawner: stand-in for the co-op voyage's spawner; only its reward multiplier exists yet.
#pragma once

namespace spacetd {

class AuroraSpawner {
 public:
  /// The voyage's bounty multiplier, read by the match kill reward.
  static inline float ResourceMultiplier = 1;
};

}  // namespace spacetd
