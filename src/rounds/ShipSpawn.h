// ShipSpawn: one kind of ship that survival waves can bring, and ShipSpawnProfile, the list of
// them a difficulty draws its waves from.
#pragma once
#include <string>
#include <vector>

namespace engine {
class JsonReader;
}  // namespace engine

namespace spacetd {

struct ShipSpawn {
  /// The ship asset ("Ships/Fighter").
  std::string prefab;
  /// What one ship costs; the difficulty's wave points divided by it give the wave size base.
  float shipPoints = 1;
  /// The first survival round it takes part in.
  int minRoundToSpawn = 0;
  float minPointsToSpawn = 0;
  bool activateWarp = false;
  float warpTime = 3;
  bool useFlock = false;
  /// Weight in the wave draw, 0 to 2.
  float chanceToSpawn = 1;
  bool allowSamePosSpawn = true;
  float minDelay = 0, maxDelay = 3;
  float addRandomDelay = 1;
  bool useLimit = false;
  int limit = 10;

  bool IsActive(int round) const { return round >= minRoundToSpawn; }
  static ShipSpawn Read(const engine::JsonReader& reader);
};

struct ShipSpawnProfile {
  std::vector<ShipSpawn> shipList;
};

}  // namespace spacetd
