// DynSpawnerData: the survival progress kept inside a save game.
#pragma once
#include <memory>

namespace spacetd {

/// Copied from and back into the running difficulty profile of the same names.
class DynSpawnerData {
 public:
  /// The profile's place in the survival spawner's list (0 when it was not found there).
  int profileIndex = 0;
  float difficult = 0.0f;
  float prevRealDps = 0.0f;
  int round = 0;
  float spawnPoints = 0.0f;
  float goldMultiplier = 0.0f;
  float goldFactor = 0.0f;
  float hpInc = 0.0f;
  float hpMultiplier = 0.0f;
  float pointsBase = 0.0f;
  float pointsMultiplier = 0.0f;
};

using DynSpawnerDataPtr = std::shared_ptr<DynSpawnerData>;

}  // namespace spacetd
