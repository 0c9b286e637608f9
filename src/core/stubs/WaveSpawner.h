// WaveSpawner and DynamicSpawner: stand-ins for the round directors of the first campaign and
// of survival, holding the statics the scene hub resets and reads.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"

namespace spacetd {

enum class ERoundState : uint8_t { New = 0, Started = 1, Finished = 2 };

class WaveSpawner {
 public:
  static ERoundState roundState;
  static int levelIndex;
  static int roundIndex;
  static int maxLevelIndex;
  static int maxRoundIndex;
  static engine::Color warpColor;
  /// Cubes from splittings still alive; they keep a round open.
  static int zazuCount;
  static void IncZazu() { ++zazuCount; }
  static void DecZazu() { --zazuCount; }
};

/// A survival difficulty.
struct SurvivalProfile {
  std::string name;
  int startCredits = 0;
  int startCrystals = 0;
  float stationRegen = 0;
  /// Scales kill bounties and kill scores.
  float BountyMultiplier = 1;
  float scoreMultiplier = 1;
  int round = 0;
};

class DynamicSpawner {
 public:
  static ERoundState roundState;
  /// The selected difficulty; none outside survival.
  static std::shared_ptr<SurvivalProfile> selectedProfile;
  /// The difficulties on offer.
  static std::vector<SurvivalProfile> profiles;
  static bool IsSurvival() { return selectedProfile != nullptr; }
  /// The index of the difficulty of that name in the spawner's list.
  static int ProfileIndex(const std::string& name) {
    for (size_t i = 0; i < profiles.size(); ++i)
      if (profiles[i].name == name) return static_cast<int>(i);
    return 0;
  }
};

}  // namespace spacetd
