// LevelWaveData: a wave of one ship setup in the running round: how many ships it brings, where
// they appear in the spawn box, how fast they follow each other and whether they come through
// warp portals. Rebuilt every round; drawn and started again as often as the round draws it.
// Every random choice comes from the round's seeded generator, in a fixed order.
#pragma once
#include <memory>
#include <vector>

#include "core/EOwner.h"
#include "platform/engine/Ref.h"
#include "platform/math/Math.h"
#include "platform/math/Random.h"
#include "rounds/EDynSpawnPosition.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace spacetd {

class FlockGroup;
class LevelProfile;
class LevelWave;
class WarpTime;
class WaveSpawner;
class ZPoolerObjects;
struct LevelShipSetup;

class LevelWaveData {
 public:
  LevelWaveData(LevelWave& levelWave, WaveSpawner& spawner);

  const LevelShipSetup& spawn;
  WaveSpawner& spawner;
  LevelWave& levelWave;
  LevelProfile* profile;
  engine::SeededRandom& myRandom;
  ZPoolerObjects* pooler;

  EDynSpawnPosition spawnPosition = EDynSpawnPosition::Horizontal;
  std::shared_ptr<FlockGroup> group;
  int flockId = 0;
  engine::Ref<WarpTime> warpEffect;
  float warpSize = 0;
  bool warpInitiated = false;
  ESpawnSubPos invert = ESpawnSubPos::none;
  int dirHorizontal = 1, dirVertical = 1;
  float progress = 0;
  float baseDelay = 0;
  int shipsSpawned = 0, shipsAmount = 0;
  engine::Vector3 center{0, 0, 0}, scale{0, 0, 0}, shipPosition{0, 0, 0};
  float width = 0, height = 0, depth = 0;
  float realMinDelay = 0, realMaxDelay = 0;
  std::vector<engine::Ref<engine::GameObject>>& ships;

  /// Seconds to wait after the last ship.
  float SpawnDelay() const { return spawnDelay_; }
  EOwner ShipType() const { return shipType_; }
  bool IsFinished() const { return shipsSpawned >= shipsAmount; }

  /// Starts the wave anew for the round.
  void Init(int roundIndex);
  /// Brings the next ship.
  void SpawnShip();
  engine::Vector3 GetShipPosition();
  /// The portal size for a ship: its first collider's size, an eighth of it, times its depth scale.
  static float CalcWarpSize(engine::GameObject& ship);
  /// Closes the wave's lasting portal, if one is open.
  void Finish();

 private:
  float Draw() { return myRandom.NextFloat(); }
  engine::Vector3 RandomPoint();

  float spawnDelay_ = 0;
  EOwner shipType_ = EOwner::Fighter;
};

}  // namespace spacetd
