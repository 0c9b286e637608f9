// DynamicSpawner: the survival round director. A difficulty is selected before the battle scene
// loads (DynamicSpawner::SelectDifficulty from the new-game window, or a survival save); with
// one selected the scene plays survival. The spawner runs a private copy of the difficulty and,
// from the survival start button on, plays rounds one after another without end: each spends a
// points budget on waves drawn by weight from the difficulty's ship list while the live ships
// stay between a minimum and a maximum; when the budget is spent the round closes, the
// difficulty adapts to the station's damage and the kill speed, and the next round starts at
// once, with the ships of the last one still in play.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ActiveMode.h"
#include "core/ZPoolerObjects.h"
#include "enemies/RoundDirector.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "rounds/DifficultProfile.h"
#include "rounds/EDynSpawnPosition.h"
#include "rounds/ERoundState.h"

namespace spacetd {

class DreamloScores;
class FlockGroup;
class WarpTime;
class SkyboxProfile;
class DynamicSpawner;
class DynSpawnerData;

/// One ship kind of the difficulty with the pool of its ship, kept while the scene lasts.
struct DynWave {
  explicit DynWave(const ShipSpawn& setup);
  /// A copy: the running difficulty may be replaced (a loaded save) while the scene lives.
  const ShipSpawn setup;
  std::unique_ptr<ZPoolerObjects> pooler;
};

/// A wave of one ship kind in the running round.
class DynWaveData {
 public:
  DynWaveData(DynWave& wave, DynamicSpawner& spawner);
  const ShipSpawn& spawn;
  ZPoolerObjects* pooler;
  DynamicSpawner& spawner;
  EDynSpawnPosition spawnPosition = EDynSpawnPosition::Random;
  ESpawnSubPos invert = ESpawnSubPos::none;
  float baseDelay = 0;
  engine::Vector3 center{0, 0, 0}, scale{0, 0, 0}, shipPosition{0, 0, 0};
  float width = 0, height = 0, depth = 0;
  int shipsAmount = 0, shipsSpawned = 0;
  int dirHorizontal = 1, dirVertical = 1;
  float progress = 0;
  /// The template ship's hull.
  float shipHull = 0;
  /// The flock group of a flocking wave, from the wave's own counter (0 at each round).
  std::shared_ptr<FlockGroup> group;
  int flockId = 0;
  /// A wave that comes out of one place holds one portal open until the wave ends.
  engine::Ref<WarpTime> warpEffect;
  float warpSize = 0;
  bool warpInitiated = false;

  float SpawnDelay() const { return spawnDelay_; }
  bool IsFinished() const { return shipsSpawned >= shipsAmount; }
  /// The wave size for wave points `spawnPoints`: from b / 3 + 1 to b - 1 ships, b being the
  /// points over the ship's cost (one ship when b is 2 or less).
  static int WaveSize(float spawnPoints, const ShipSpawn& spawn);
  void Init();
  void SpawnShip();
  engine::Vector3 GetShipPosition();
  /// Closes the wave's held portal.
  void Finish();
  void RandomizeDelay(float value);

 private:
  float spawnDelay_ = 0;
};

/// The selected survival difficulty: a shared difficulty that, whenever it is set, tells every
/// layer through ActiveMode whether survival is on and which rewards hold.
class SelectedDifficulty {
 public:
  SelectedDifficulty& operator=(std::shared_ptr<DifficultProfile> profile) {
    profile_ = std::move(profile);
    ActiveMode::SetSurvival(profile_.get());
    return *this;
  }
  DifficultProfile* get() const { return profile_.get(); }
  DifficultProfile* operator->() const { return profile_.get(); }
  DifficultProfile& operator*() const { return *profile_; }
  explicit operator bool() const { return profile_ != nullptr; }
  bool operator==(std::nullptr_t) const { return profile_ == nullptr; }
  operator const std::shared_ptr<DifficultProfile>&() const { return profile_; }

 private:
  std::shared_ptr<DifficultProfile> profile_;
};

class DynamicSpawner : public RoundDirector {
  ENGINE_COMPONENT(DynamicSpawner)
 public:
  /// The asset listing the difficulties' assets in order.
  static constexpr const char* kDifficultiesList = "Survival/Difficulties";

  // [SECTION] The selected difficulty
  /// A choice was made with SetProfile (a null choice means the first campaign).
  static bool ProfileInitiated;
  /// The running copy of the selected difficulty; null outside survival.
  static SelectedDifficulty selectedProfile;
  static DifficultProfile* Profile() { return selectedProfile.get(); }
  static void SetProfile(std::shared_ptr<DifficultProfile> profile);
  static bool IsSurvival() { return selectedProfile != nullptr; }
  /// The difficulties on offer, in the order the leaderboards number them (Easy, Medium,
  /// Hard): read from the difficulties' list on first use.
  static std::vector<DifficultProfile> profiles;
  static const std::vector<DifficultProfile>& ListedProfiles();
  /// Selects a fresh copy of the listed difficulty at the index (0 Easy, 1 Medium, 2 Hard);
  /// false, and survival off, for an index outside the list. The new-game window calls it
  /// before it loads the battle scene.
  static bool SelectDifficulty(int index);
  /// The first listed difficulty of that name, else null.
  static const DifficultProfile* FindListedProfile(const std::string& name);
  /// The index of the difficulty of that name in the list; 0 when it is not listed.
  static int GetIndexByName(const std::string& name);
  static int ProfileIndex(const std::string& name) { return GetIndexByName(name); }
  /// A survival save's progress as a selected difficulty; survival off without one. A spawner
  /// already in the scene takes the loaded difficulty over.
  static void SelectSaved(const DynSpawnerData* data);

  static ERoundState RoundState;
  static engine::Color WarpColor;
  /// The total score last sent to the survival board.
  static int lastUpdatedScore;
  /// Sends the total score to the running difficulty's board when it changed since the last
  /// upload; otherwise asks for the boards.
  static void UpdateScores(DreamloScores& client);

  static DynamicSpawner* Instance() { return static_cast<DynamicSpawner*>(survival_.Get()); }
  static DynamicSpawner* GetInstance();

  DynamicSpawner() = default;
  /// A copy takes the scene wiring; the rounds in progress stay with the original.
  DynamicSpawner(const DynamicSpawner& other) : RoundDirector(other), spawnBox(other.spawnBox) {}

  // [SECTION] Scene wiring
  engine::Ref<engine::Transform> spawnBox;

  // [SECTION] The round
  /// Bound to the HUD's survival start button.
  void StartRound();
  void ShipSpawned(float hp, float points) override;
  ZPoolerObjects* PoolForShip(const engine::GameObject* shipTemplate) const override;
  int GetShipsAmount();
  std::vector<engine::Ref<engine::GameObject>>& GetShipsList() { return ships; }
  /// The next wave, weighted by chance, never `current` again when there is another; null
  /// only when the difficulty offers no ship at all.
  DynWaveData* GetRandomWave(const DynWaveData* current);
  void SetRoundFinished();
  void GoNextLevel();
  void Init(bool skipCheck);

 protected:
  bool ServesSurvival() const override { return true; }
  void StartUp() override { Init(false); }

 public:
  void InitSpawn(const ShipSpawnProfile* profile);
  /// The budget of the round being played, never NaN or infinite.
  float Budget() const { return budget_; }

  engine::Vector3 SpawnBoxPosition() const;
  engine::Quaternion SpawnBoxRotation() const;
  engine::Vector3 SpawnBoxScale() const;

  /// What a round closed with, for the run's report.
  struct RoundRecord {
    int round = 0;
    float budget = 0, spent = 0, wavePoints = 0;
    int waves = 0, ships = 0;
    float health = 1, realDps = 0;
    float difficult = 0, hpMultiplier = 0, pointsMultiplier = 0, goldMultiplier = 0, bounty = 0;
  };
  std::vector<RoundRecord> history;

  float totalEnemyHealth = 0;
  float realDPS = 0;
  float currentPoints = 0;
  std::vector<engine::Ref<engine::GameObject>> ships;
  int shipsLeft = 0;
  bool initiated = false;
  float randomWaves = 0;
  std::vector<std::unique_ptr<DynWave>> wavesList;
  std::vector<std::unique_ptr<DynWaveData>> wavesData;
  int profIndex = 0;

  /// The looks a run is drawn from (scene wiring); none keeps the scene's sky and station.
  const SkyboxProfile* skyboxProfile = nullptr;
  /// Gives the scene a random sky, its portal colour and a random station model.
  void ApplyEnvironment();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine RoundRoutine();
  float SafeBudget() const;
  float StationHealth() const;
  std::mutex lockObj_;
  float budget_ = 0;
  int wavesThisRound_ = 0, shipsThisRound_ = 0;
  int killsAtRoundStart_ = 0;
  int scoresAtRoundStart_ = 0;
  bool running_ = false;
};

}  // namespace spacetd
