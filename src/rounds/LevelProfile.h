// LevelProfile: one level of the first campaign (a file of the "Levels" folder): its rounds and
// how the round's budget, wave size, ship level, live-ship limits and gold and score
// multipliers grow with the round, the ship setups its waves are drawn from, its bosses, its
// look (sky, station model, warp colour) and its story messages.
//
//   {"localization": {"english": "Outer Belt", "russian": "...", "deutch": "...", "italian": "..."},
//    "startTransition": {"english": {"nameFrom": "Command", "message": "..."}, ...},
//    "skyboxMaterial": {"shader": "Skybox/Space", "colors": {"_Tint": "#8FA8FF"}},
//    "stationPrefab": "Levels/Stations/Bastion", "warpColor": [0.4, 0.8, 1, 1], "maxRounds": 3,
//    "listShips": [{"prefab": "Ships/Fighter", "shipPoints": 2, "useFlock": true}, ...],
//    "bossPrefab": "Ships/Cruiser", "bossLevel": 2, "bossAmount": 1}
//
// A level without ship setups, or with a setup whose ship points are not above 0, is refused.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/CampaignProgress.h"
#include "frontend/LanguageManager.h"
#include "platform/engine/Ref.h"
#include "platform/math/Color.h"
#include "platform/storage/ScriptableObject.h"
#include "rounds/LevelShipSetup.h"

namespace engine {
class GameObject;
class Material;
}  // namespace engine

namespace spacetd {

class ScriptableEvent;

class LevelProfile : public engine::ScriptableObject {
 public:
  static constexpr const char* kCompletedKeyPrefix = CampaignProgress::kCompletedKeyPrefix;

  // [SECTION] Designer data
  TurretLocalization localization;
  TurretLocalization stationName;
  LocalizedTransition startTransition, finishTransition;
  /// The level's sky; none keeps the scene's default sky.
  std::shared_ptr<engine::Material> skyboxMaterial;
  /// The station asset whose model the level mounts ("Stations/Outpost"); empty keeps the default.
  std::string stationPrefab;
  engine::Color warpColor{0, 0, 0, 0};
  int maxRounds = 20;
  /// The level's file could not be played; it holds its place in the catalogue only.
  bool refused = false;
  /// Story events told during the level's rounds.
  std::vector<std::shared_ptr<ScriptableEvent>> events;
  /// Starts the events that have not fired in this game; stops them again.
  void ActivateEvents();
  void DeactivateEvents();
  float roundPoints = 30;
  float incRoundPoints = 10;
  float goldMultiplier = 1;
  float limitGoldMultiplier = 0;
  float scoreInitial = 1;
  float scoreMultiplier = 1;
  /// The wave size draw always adds one ship.
  bool useCountBug = true;
  float wavePoints = 5;
  float incWavePointsByRound = 2;
  float shipLevel = 0;
  float incShipLevel = 0;
  int maxActiveShips = 5;
  int minActiveShips = 1;
  float incMaxActiveShips = 1;
  float incMinActiveShips = 0.5f;
  bool useLimitActiveShips = true;
  int limitMaxActiveShips = 15;
  int limitMinActiveShips = 5;
  std::vector<LevelShipSetup> listShips;
  int bossPoints = 0;
  int bossLevel = 0;
  /// The boss ship asset; empty for a level without bosses.
  std::string bossPrefab;
  int bossAmount = 1;
  bool spawnAfterWaveEnd = true;
  float spawnDelay = 0;
  float spawnWidth = 0.5f;
  float spawnHeight = 0;

  // [SECTION] The current round's values, written by Init
  void Init(int roundIndex);
  float GoldMultiplier() const { return goldMultiplierNow_; }
  float ScoreMultiplier() const { return scoreMultiplierNow_; }
  float RoundPoints() const { return roundPointsNow_; }
  float WavePoints() const { return wavePointsNow_; }
  int MaxActiveShips() const { return maxActiveShipsNow_; }
  int MinActiveShips() const { return minActiveShipsNow_; }
  int ShipLevel() const { return shipLevelNow_; }

  // [SECTION] Completion, in the protected preference store
  bool WasCompleted() const;
  void SetCompleted() const;

  /// The boss ship's template; null without a boss.
  engine::GameObject* BossTemplate() const;
  /// A template of the station model, built once; null when the level keeps the default station.
  engine::GameObject* StationTemplate() const;
  /// The model-and-spots template of the station asset at `path`, built anew; null when missing.
  static engine::GameObject* StationModelTemplate(const std::string& path);

  void Load(const engine::JsonReader& reader) override;

 private:
  float goldMultiplierNow_ = 1, scoreMultiplierNow_ = 1, roundPointsNow_ = 0, wavePointsNow_ = 0;
  int maxActiveShipsNow_ = 0, minActiveShipsNow_ = 0, shipLevelNow_ = 0;
  mutable engine::Ref<engine::GameObject> stationTemplate_;
};

}  // namespace spacetd
