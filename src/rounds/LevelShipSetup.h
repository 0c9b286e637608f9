// LevelShipSetup: one kind of ship that a level's waves can bring, with its cost, wave size,
// layout, delays and warp.
#pragma once
#include <string>

namespace engine {
class GameObject;
class JsonReader;
}  // namespace engine

namespace spacetd {

struct LevelShipSetup {
  /// The ship asset ("Ships/Fighter"); its template is built on first use.
  std::string prefab;
  int minRoundToSpawn = 0;
  /// Points one ship costs from the round budget; also divides the wave points. Above 0.
  float shipPoints = 1;
  int minShipAmount = 0;
  bool activateWarp = false;
  float warpTime = 3;
  bool useFlock = false;
  /// Weight in the wave draw (1 = an even share).
  float chanceToSpawn = 1;
  bool allowSamePosSpawn = true;
  float incLevel = 0;
  float minDelay = 1, maxDelay = 3;
  float addRandomDelay = 1;
  bool changeDelayAfterRound = false;
  float delayMultiplier = 0.95f;
  float limitMinDelay = 0.5f, limitMaxDelay = 2;
  bool useLimit = false;
  int limit = 10;

  /// Takes part from its first round on; the points are not consulted.
  bool IsActive(float spawnPoints, int roundIndex) const {
    (void)spawnPoints;
    return roundIndex >= minRoundToSpawn;
  }
  /// The ship's template; null (logged) when the asset is missing.
  engine::GameObject* Template() const;

  /// Reads a setup; a cost that is not above 0 or a missing ship is refused (AssetError).
  static LevelShipSetup Read(const engine::JsonReader& reader);
};

}  // namespace spacetd
