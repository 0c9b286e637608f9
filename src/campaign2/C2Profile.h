// C2Profile: one chapter of the second campaign (a file of "Campaign2/Chapters"): the growth of
// its rounds (round and wave points, live-ship bounds, enemy level), the seeds of its enemy ship
// models and its wave choices, its colours and space scenery, the ship's module limit, and the
// enemy kinds its waves are drawn from (C2ShipProfile). At run time it builds one model per kind
// through the enemy generator, keeps a pool of live copies of it, computes a round's budgets when
// the round starts, draws each next wave by weighted chance and spawns its ships.
//
//   {"name": "Chapter1", "title": "Frontier", "maxRounds": 20, "nextCampaign": "Chapter2",
//    "shipSeed": 11, "spawnSeed": 3, "mainColor": "#C04040", "secondaryColor": "#FFD080",
//    "roundPoints": 250, "wavePoints": 40, ...,
//    "listShips": [{"name": "Fighters", "shipType": "Fighter", "modelType": "Modular",
//                   "shipPoints": 1, "chanceToSpawn": 3, "useFlock": true}]}
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "campaign2/SmartSpawner.h"
#include "platform/engine/GameObject.h"
#include "core/EOwner.h"
#include "platform/math/Color.h"
#include "platform/math/Random.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class BaseSpaceProfile;
class C2Profile;
class FlockGroup;
class SmartShip;
class ZPoolerObjects;

enum class EModelType { Prefab = 0, Modular = 1, ModularCarrier = 2 };
enum class EShipSpawn { OutOfCameraView = 0, SameOutOfCameraView = 1, InFront = 2 };

/// A kind of enemy ship a chapter's waves may hold.
class C2ShipProfile {
 public:
  std::string name;
  EOwner shipType = EOwner::Fighter;
  EModelType modelType = EModelType::Modular;
  EShipSpawn spawnType = EShipSpawn::OutOfCameraView;
  /// The generator's fixed template of a Prefab kind ("Worm", "Structure").
  std::string prefabShip;
  int middleModules = 1;
  float modelScale = 1;
  bool obligatoryTurrets = true;
  int maxTurretsPerModule = 12;
  float spawnDistance = 250, randomAngle = 20;
  float chanceToSpawn = 1;
  /// What one ship costs of the round's and the wave's points; above 0.
  float shipPoints = 1;
  int minRound = 0;
  bool useFlock = false;
  float baseHealth = 15, baseDPS = 10;
  int minLimit = 0, maxLimit = 0;
  int maxGlobalLimit = 0;
  float minDelay = 0, maxDelay = 2;

  // Run-time.
  C2Profile* profile = nullptr;
  engine::Ref<engine::GameObject> innerPrefab;
  std::unique_ptr<ZPoolerObjects> pooler;
  int shipsAmount = 0;
  SmartShipList* listShips = nullptr;
  std::shared_ptr<FlockGroup> group;
  engine::SeededRandom* random = nullptr;

  C2ShipProfile() = default;
  C2ShipProfile(const C2ShipProfile& other);
  ~C2ShipProfile();

  void Init(C2Profile& chapter);
  void Destroy();
  void InitWave();
  /// An inactive copy set up for the round: level, hull, damage per second, flock group.
  SmartShip* SpawnShip(float healthFactor, float dpsFactor);
  bool CanSpawn() const;
  bool IsFinished() const { return shipsAmount <= 0; }
  float RandomDelay() const;
  float RandomAngle() const;
  void SetRandom(engine::SeededRandom* generator) { random = generator; }
};

class C2Profile : public engine::ScriptableObject {
 public:
  std::string profileName;
  std::string title;
  std::string nextCampaign;
  int shipSeed = 0;
  int spawnSeed = 0;
  int minRoundForModules = 0;
  int spaceSeed = 0;
  /// The space scenery of the chapter ("Campaign2/Space/Nebula"); empty for none.
  std::string spaceProfile;
  int maxRounds = 20;
  bool enabledChangeEnemyShips = false;
  int generateEnemiesEveryWave = 10;
  float shipScaleIncrement = 0.25f;
  float shipScaleMaxFactor = 2;
  int maxPlayerModules = 5;
  bool enabledUpdateMaxPlayerModules = false;
  int incrementMaxModulesAfterRounds = 30;
  int limitMaxPlayerModules = 8;
  float roundPoints = 250, incRoundPoints = 10;
  float wavePoints = 40, incWavePointsByRound = 2;
  engine::Color mainColor{1, 1, 1, 1}, secondaryColor{1, 1, 1, 1};
  float shipLevel = 10, incShipLevel = 0.5f;
  int maxActiveShips = 25;
  float incMaxActiveShips = 1;
  int minActiveShips = 10;
  float incMinActiveShips = 0.5f;
  int limitMaxActiveShips = 35, limitMinActiveShips = 15;
  std::vector<C2ShipProfile> listShips;

  // Run-time.
  float RoundPoints = 0;
  float WavePoints = 0;
  int RoundIndex = 0;
  int MaxActiveShips = 0, MinActiveShips = 0, ShipLevel = 0;
  int CurrentShipSeed = 0;
  float ModularShipScaleIncrement = 0;
  std::unique_ptr<engine::SeededRandom> MyRandom, SpawnRandom;
  bool initialised = false;
  /// The chapter's space scenery, once initialised.
  BaseSpaceProfile* space = nullptr;
  /// The warp flash: the scenery is applied with the in-warp flag.
  void OnHyperFlash(bool inWarp);

  /// Refuses a chapter that cannot field a wave: no kinds of ship, or a kind costing 0 points.
  void Load(const engine::JsonReader& reader) override;
  /// "{title}, {Round} #{round + 1}", with the current language's word for a round.
  std::string GetName(int round) const;

  void Init();
  void Init(int seed, const engine::Color& color1, const engine::Color& color2);
  void Destroy();
  void OnRoundSet(int roundIndex);
  void InitRound(int roundIndex);
  C2ShipProfile* GetRandomWave(const C2ShipProfile* prevWave);
  void TakeRoundPoints(float points) { RoundPoints -= points; }
  bool IsModuleButtonVisible() const { return RoundIndex >= minRoundForModules; }
  /// The generation of models a round belongs to, and that generation's seed.
  int Generation(int round) const;
  int GenerateNextShipSeed(int generation) const;
  /// The two colours of a later generation, drawn from the shared generator (state kept).
  static void GenerateColors(int seed, engine::Color& main, engine::Color& secondary);
  /// The module limit of a round.
  int MaxModules(int roundIndex) const;
};

}  // namespace spacetd
