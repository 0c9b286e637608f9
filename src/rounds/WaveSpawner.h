// WaveSpawner: the round director of the first campaign. The start button calls StartNewRound,
// which autosaves and starts the round routine: waves drawn at random, weighted by chance and
// never the same twice in a row, bought from the round's points budget while the live ships stay
// between the level's limits; bosses in a level's last round; when nothing is left alive, the
// round's earnings are multiplied by the level's gold multiplier and the results window opens.
// GoNextLevel then moves on to the next round or level.
//
// Its statics hold the campaign position, the round state, the counters of launched ships and
// cube fragments that keep a round open, the warp portals' colour and the wave-started event.
#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/CampaignProgress.h"
#include "core/EOwner.h"
#include "core/ZPoolerObjects.h"
#include "enemies/RoundDirector.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/math/Random.h"
#include "rounds/ERoundState.h"

namespace spacetd {

class AnimatedSlider;
class FadeToLevel;
class LevelLibrary;
class LevelProfile;
class LevelWave;
class LevelWaveData;
class TransitionWindow;

/// (the ship type of the wave)
using OnWaveStartedHandler = engine::Event<EOwner>;

class WaveSpawner : public RoundDirector, public CampaignProgress {
  ENGINE_COMPONENT(WaveSpawner)
 public:
  WaveSpawner();
  /// A copy takes the scene wiring; the round in progress stays with the original.
  WaveSpawner(const WaveSpawner& other);
  ~WaveSpawner() override;

  // [SECTION] Campaign statics (the position, warp colour and launched-ship counts are the
  // CampaignProgress's)
  static OnWaveStartedHandler OnWaveStarted;
  /// Survival runs its rounds: GoNextLevel hands over to the survival director.
  static bool dynSpawner;
  static ERoundState RoundState;

  static WaveSpawner* GetInstance();
  static WaveSpawner* Instance() { return static_cast<WaveSpawner*>(campaign_.Get()); }

  // [SECTION] Scene wiring
  engine::Ref<AnimatedSlider> progressIndicator;
  engine::Ref<engine::GameObject> playerResources;
  engine::Ref<TransitionWindow> transition;
  engine::Ref<FadeToLevel> fader;
  /// Its position, rotation and scale give the volume the waves come out of.
  engine::Ref<engine::Transform> spawnBox;

  // [SECTION] The round
  /// Bound to the HUD's start button.
  void StartNewRound();
  /// The level of the round; null outside the catalogue.
  LevelProfile* CurrentLevel() const { return currentLevel_; }
  engine::SeededRandom& MyRandom() { return *myRandom_; }
  void ShipSpawned(float points) { currentPoints += points; }
  /// Live ships: cube fragments plus the round's ships that are active.
  int GetShipsAmount();
  std::vector<engine::Ref<engine::GameObject>>& GetShipsList() { return ships; }
  /// The pool of the current level's setup of that ship, or null.
  ZPoolerObjects* GetPoolerByShip(const engine::GameObject* shipTemplate) const;
  ZPoolerObjects* PoolForShip(const engine::GameObject* shipTemplate) const override { return GetPoolerByShip(shipTemplate); }
  /// The pool of that template, made with one copy on first use; emptied at each level change.
  ZPoolerObjects* GetPoolerByPrefab(engine::GameObject* templateObject);
  /// The next wave: weighted by chance, never `current` again when there is another.
  LevelWaveData* GetRandomWave(const LevelWaveData* current);
  /// Sets up the ship setups and their pools for a level.
  void InitLevelSpawn(LevelProfile* level);
  void SpawnBoss(float width, float height, int curIndex, int total);
  void SetRoundFinished();
  void GoNextLevel();

  engine::Vector3 SpawnBoxPosition() const;
  engine::Quaternion SpawnBoxRotation() const;
  engine::Vector3 SpawnBoxScale() const;
  bool roundRunning() const { return roundRunning_; }

  engine::Ref<LevelLibrary> levelLibrary;
  LevelProfile* prevLevelProfile = nullptr;
  std::vector<std::unique_ptr<LevelWave>> wavesList;
  std::vector<std::unique_ptr<LevelWaveData>> wavesData;
  float randomWaves = 0;
  std::vector<engine::Ref<engine::GameObject>> ships;
  int shipsLeft = 0;
  float currentPoints = 0;
  std::unique_ptr<ZPoolerObjects> bossPooler;
  std::vector<std::unique_ptr<ZPoolerObjects>> poolerList;

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine RoundRoutine();
  engine::Routine BossPhase();
  void SetUpRound();
  LevelWaveData* StartWave(const LevelWaveData* current);
  void ShowProgress(bool shown);

  LevelProfile* currentLevel_ = nullptr;
  std::optional<engine::SeededRandom> myRandom_;
  bool roundRunning_ = false;
};

}  // namespace spacetd
