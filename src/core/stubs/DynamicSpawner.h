// DynamicSpawner and SurvivalProfile: stand-ins for the survival round director and its
// difficulties, holding the statics the scene hub resets and reads, until survival is built.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "rounds/ERoundState.h"

namespace spacetd {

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

class DreamloScores;

class DynamicSpawner {
 public:
  static ERoundState RoundState;
  /// The selected difficulty; none outside survival.
  static std::shared_ptr<SurvivalProfile> selectedProfile;
  /// The difficulties on offer.
  static std::vector<SurvivalProfile> profiles;
  static bool IsSurvival() { return selectedProfile != nullptr; }
  /// The total score last sent to the survival board.
  static int lastUpdatedScore;
  /// Sends the total score to the running difficulty's board when it changed since the last
  /// upload; otherwise asks for the filtered board.
  static void UpdateScores(DreamloScores& client);
  /// The index of the difficulty of that name in the spawner's list.
  static int ProfileIndex(const std::string& name) {
    for (size_t i = 0; i < profiles.size(); ++i)
      if (profiles[i].name == name) return static_cast<int>(i);
    return 0;
  }
};

}  // namespace spacetd
