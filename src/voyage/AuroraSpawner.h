// AuroraSpawner: the co-op voyage's enemy rounds, run on the master. A round has a points
// budget; the spawner draws waves of one ship type each (weighted by chance, never the same
// wave twice in a row when there is a choice), spawns their ships one by one around the shared
// ship while the live ships stay between a minimum and a maximum, and ends the round when the
// ships spawned in it have used up the budget. After each round the profile adapts to the hull
// the ship lost and the speed at which the crew destroyed enemy hull. Every ship comes from the
// ship synchronisation object, so the other peers see them all.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/storage/ScriptableObject.h"
#include "voyage/AuroraSpawnerProfile.h"

namespace spacetd {

class FlockGroup;
class NetShipV2;
class ShipManagerV2;

/// One enemy ship type the rounds may use.
struct AuroraShipSpawn {
  bool CanSpawn = true;
  std::string name;
  uint8_t prefabId = 0;
  float shipPoints = 1;
  bool oneWaveOneGroup = false;
  float availableAfterSecs = 0;
  bool customOnOff = false;
  float chanceToSpawn = 1;
  bool oneWaveOneDir = false;
  bool addRandomDir = false;
  float randomAngle = 10;
  float minDelay = 1, maxDelay = 3;
  bool useLimit = false;
  int limitAmount = 10;

  void Init() { CanSpawn = !customOnOff; }
  void AllowSpawn() { CanSpawn = true; }
  bool IsActive(float passedTime) const { return CanSpawn && passedTime >= availableAfterSecs; }
};

class AuroraShipsProfile : public engine::ScriptableObject {
 public:
  std::vector<AuroraShipSpawn> shipList;
  void Load(const engine::JsonReader& reader) override;
};

class AuroraSpawner;

/// The run-time state of one wave type.
class AuroraWave {
 public:
  float SpawnDelay = 1;
  AuroraShipSpawn* Setup = nullptr;
  AuroraSpawner* spawner = nullptr;
  int shipsSpawned = 0, shipsAmount = 0;
  float baseHull = 0;
  std::shared_ptr<FlockGroup> group;
  engine::Vector3 localPosition{0, 0, 0};
  engine::Quaternion localRotation = engine::Quat::Identity;

  bool IsFinished() const { return shipsSpawned >= shipsAmount; }
  uint8_t PrefabId() const { return Setup ? Setup->prefabId : 0; }
  /// The size of a wave of `wavePoints` points: from a third of n up to n ships (n = points /
  /// ship points, capped), at least one.
  static int WaveSize(float wavePoints, const AuroraShipSpawn& setup);
  void Prepare();
  void SetRandomDir();
  void SpawnShip();
};

class AuroraSpawner : public engine::Component {
  ENGINE_COMPONENT(AuroraSpawner)
 public:
  static AuroraSpawner* Instance() { return instance_.Get(); }
  /// The kill bounty's multiplier in the voyage.
  static float ResourceMultiplier();
  /// (finished rounds since the spawner was made)
  static engine::Event<int> OnRoundFinished;
  /// (points spawned this round / the round's points)
  static engine::Event<float> OnProgress;

  // [SECTION] Designer data
  float spawnDistance = 350;
  float spawnUpAngle = 45, spawnDownAngle = -20;
  const AuroraSpawnerProfile* spawnerProfile = nullptr;
  const AuroraShipsProfile* shipsProfile = nullptr;
  uint8_t bossPrefabId = 5;
  /// The ship synchronisation object's template name.
  std::string shipManager = "ShipManagerV2";

  // [SECTION] Run-time
  engine::Ref<ShipManagerV2> ShipManager;
  std::vector<engine::Ref<engine::GameObject>> _listShips;
  std::vector<AuroraWave> _listWaves;
  std::vector<AuroraWave*> _currentWaves;
  int _shipsLeft = 0;
  float _roundStartTime = 0;
  float _totalChance = 0;
  float _totalEnemyHealth = 0;
  float _realDPS = 0;
  float _currentPoints = 0;

  AuroraSpawnerProfile& DifficultProfile() { return profile_; }
  void StartSpawn();
  void StopSpawn();
  void SpawnWave(int prefabId);
  void AllowSpawn(int prefabId);
  int ActiveShips();
  int GetShipsAmount() { return ActiveShips(); }
  AuroraWave* GetWaveByPrefabId(int prefabId);
  NetShipV2* GetPooledShip(uint8_t prefabId);
  void ShipSpawned(float hp, float points);
  /// The weighted draw among the eligible waves, away from `current` when there is a choice.
  AuroraWave* GetRandomWave(AuroraWave* current);
  /// Master: the boss of `bossPrefabId`, placed so that its riding point falls on the shared
  /// ship, with the ship's heading; none without a boss template. Not part of any round.
  engine::GameObject* SpawnBoss();
  /// Removes every ordinary ship and its pool, a pool per frame (the boss's pool stays); the
  /// caller runs it to its end. The ships go without kills.
  engine::Routine ReleaseShipPools();
  /// Ends the round: adaptation, multipliers, the round event.
  void SetRoundFinished();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine RoundRoutine();
  engine::Routine ScriptedWave(int prefabId);
  void BuildWaves();
  AuroraSpawnerProfile profile_;
  std::shared_ptr<AuroraShipsProfile> ships_;
  static inline engine::Ref<AuroraSpawner> instance_;
};

}  // namespace spacetd
