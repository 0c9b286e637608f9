// WaveSpawner: starting a round, its routine of waves and bosses, the round's end and the way on.
#include "rounds/WaveSpawner.h"

#include <algorithm>

#include "core/MusicPlayer.h"
#include "rounds/PlayerController.h"
#include "core/SfxManager.h"
#include "enemies/DissolveManager.h"
#include "core/SoundManager.h"
#include "enemies/FlockManager.h"
#include "enemies/SpaceShip.h"
#include "frontend/SaveSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "rounds/AnimatedSlider.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/LevelWave.h"
#include "rounds/LevelWaveData.h"
#include "rounds/PlayerUI.h"
#include "rounds/RoundMath.h"
#include "rounds/TransitionWindow.h"

namespace spacetd {

// [SECTION] Statics

OnWaveStartedHandler WaveSpawner::OnWaveStarted;
bool WaveSpawner::dynSpawner = false;
ERoundState WaveSpawner::RoundState = ERoundState::New;

WaveSpawner::WaveSpawner() = default;

WaveSpawner::WaveSpawner(const WaveSpawner& other)
    : RoundDirector(other),
      progressIndicator(other.progressIndicator),
      playerResources(other.playerResources),
      transition(other.transition),
      fader(other.fader),
      spawnBox(other.spawnBox) {}

WaveSpawner::~WaveSpawner() = default;

// Looks for the spawner only while the shared campaign_ slot is empty, so callers that come before
// Awake still get one. Instance() casts that slot without a check, so it may only ever hold a
// WaveSpawner.
WaveSpawner* WaveSpawner::GetInstance() {
  if (!campaign_) campaign_ = engine::World::FindObjectOfType<WaveSpawner>(true);
  return Instance();
}

// [SECTION] Life cycle

void WaveSpawner::Awake() {
  // The first spawner keeps the slot. A duplicate returns before it can touch the start button or
  // the progress bar.
  if (campaign_ && campaign_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  campaign_ = this;
  levelLibrary = LevelLibrary::GetInstance();
  PlayerUI::ButtonStartEnabled(true);
  ShowProgress(false);
}

void WaveSpawner::OnDisable() {
  roundRunning_ = false;
  if (prevLevelProfile) prevLevelProfile->DeactivateEvents();
  // With no previous level remembered, the next SetUpRound treats even the same level as new: it
  // rebuilds the ship setups and activates the level's events again.
  prevLevelProfile = nullptr;
}

void WaveSpawner::OnDestroy() {
  // A duplicate destroyed by Awake must not empty the slot that the first spawner holds.
  if (campaign_.Get() == this) campaign_ = nullptr;
}

// [SECTION] The spawn box

engine::Vector3 WaveSpawner::SpawnBoxPosition() const {
  const engine::Transform* box = spawnBox.Get();
  return box ? box->position() : engine::Vector3(0, 0, 0);
}

engine::Quaternion WaveSpawner::SpawnBoxRotation() const {
  const engine::Transform* box = spawnBox.Get();
  return box ? box->rotation() : engine::Quat::Identity;
}

engine::Vector3 WaveSpawner::SpawnBoxScale() const {
  const engine::Transform* box = spawnBox.Get();
  // Without a box the volume shrinks to a single point at the origin.
  return box ? box->localScale() : engine::Vector3(0, 0, 0);
}

void WaveSpawner::ShowProgress(bool shown) {
  if (AnimatedSlider* bar = progressIndicator.Get()) {
    if (shown) bar->value = 0;
    bar->gameObject()->SetActive(shown);
  }
}

// [SECTION] Starting a round

void WaveSpawner::StartNewRound() {
  dynSpawner = false;
  LevelLibrary* library = levelLibrary.Get();
  if (!library) levelLibrary = library = LevelLibrary::GetInstance();
  // Carries a round index past the level's end over to the next level: with maxRounds 5, level 2
  // round 5 becomes level 3 round 0. A refused level stops the search and is not skipped.
  for (;;) {
    LevelProfile* level = library ? library->GetLevel(levelIndex) : nullptr;
    if (!level) {
      SoundManager::GetInstance()->PlayNegative();
      engine::Log::Info("Reached last level " + std::to_string(levelIndex));
      return;
    }
    if (level->refused) {
      SoundManager::GetInstance()->PlayNegative();
      engine::Log::Warning("Level " + level->name + " was refused at load; its rounds cannot start");
      return;
    }
    if (roundIndex < level->maxRounds) {
      currentLevel_ = level;
      break;
    }
    ++levelIndex;
    roundIndex = 0;
  }
  // The start button is hidden while a round runs; a second start would run two routines.
  if (roundRunning_) return;
  // Saved after the indices have settled and before the state turns to Started, so the save names
  // the round about to be played.
  SaveSystem::AutoSave(SaveSystem::kBeforeStart, false);
  SoundManager::GetInstance()->PlayButtonClick();
  RoundState = ERoundState::Started;
  PlayerUI::ButtonStartEnabled(false);
  StartRoutine(RoundRoutine());
}

void WaveSpawner::SetUpRound() {
  if (MusicPlayer* music = MusicPlayer::GetInstance()) music->SelectLayer(MusicPlayer::kLayerCombat);
  // The seed depends on the position alone, level 2 round 3 giving 203, so a replayed round starts
  // from the same random sequence. MyRandom() dereferences this optional and is valid only from
  // here on.
  myRandom_.emplace(levelIndex * 100 + roundIndex);
  {
    // Both counters are reset under both locks. Code that needs the two together must take them in
    // this same order, or it can deadlock.
    std::lock_guard<std::mutex> launchedLock(lockObj);
    std::lock_guard<std::mutex> cubesLock(lockZazu);
    shipsInProcess = zorgsAmount = 0;
  }
  PlayerController::ShipsDestroyed = PlayerController::AmmoHits = PlayerController::AmmoShots = 0;
  PlayerController::LaserHits = 0;
  PlayerController::RoundStartTime = engine::Time::time();
  PlayerController::RoundCredits = PlayerController::RoundCrystals = PlayerController::RoundScores = 0;
  FlockManager::GetInstance()->ClearGroups();
  // These entries were built from wavesList items, which InitLevelSpawn may destroy below, so they
  // go first.
  wavesData.clear();
  // Only a change of level rebuilds the setups and clears the effects; further rounds of the same
  // level keep their pools.
  if (currentLevel_ != prevLevelProfile) {
    if (SfxManager* effects = SfxManager::Instance()) effects->Clear();
    if (DissolveManager* dissolves = DissolveManager::GetInstance()) dissolves->ClearPools();
    InitLevelSpawn(currentLevel_);
    if (prevLevelProfile) prevLevelProfile->DeactivateEvents();
    currentLevel_->ActivateEvents();
    prevLevelProfile = currentLevel_;
  }
  ShowProgress(true);
  if (engine::GameObject* resources = playerResources.Get()) resources->SetActive(false);
  randomWaves = 0;
  for (const auto& wave : wavesList) {
    // Setups without a pool or not active in this round stay out of the draw. randomWaves must be
    // the sum of exactly the chances that are let in, since GetRandomWave scales its draw by it.
    if (!wave->pooler || !wave->setup.IsActive(0, roundIndex)) continue;
    wavesData.push_back(std::make_unique<LevelWaveData>(*wave, *this));
    randomWaves += wave->setup.chanceToSpawn;
  }
  currentLevel_->Init(roundIndex);
  currentPoints = 0;
  ships.clear();
  bossPooler.reset();
}

LevelWaveData* WaveSpawner::StartWave(const LevelWaveData* current) {
  LevelWaveData* wave = GetRandomWave(current);
  if (!wave) return nullptr;
  wave->Init(roundIndex);
  OnWaveStarted.Invoke(wave->ShipType());
  return wave;
}

LevelWaveData* WaveSpawner::GetRandomWave(const LevelWaveData* current) {
  if (wavesData.empty()) return nullptr;
  // A lone wave is returned even if it is the current one, and no random number is used up.
  if (wavesData.size() < 2) return wavesData.front().get();
  // The current wave's chance is taken out of the range because the walk skips it. With chances 5,
  // 3 and 2 and the second one current, the range is 7; a draw of 0.9 gives 6.3, which passes the
  // first, leaves 1.3 and lands on the third.
  float r = (randomWaves - (current ? current->spawn.chanceToSpawn : 0.0f)) * myRandom_->NextFloat();
  LevelWaveData* last = nullptr;
  for (const auto& entry : wavesData) {
    LevelWaveData* wave = entry.get();
    if (wave == current) continue;
    if (r <= wave->spawn.chanceToSpawn) return wave;
    r -= wave->spawn.chanceToSpawn;
    last = wave;
  }
  // Rounding can carry the walk past the last wave; that wave is the one it was closest to.
  return last;
}

// [SECTION] The round routine

engine::Routine WaveSpawner::RoundRoutine() {
  roundRunning_ = true;
  SetUpRound();
  const float maxPoints = currentLevel_->RoundPoints();
  // Keeps the field from refilling at once. With limits 4 and 10, a wave that ends with 10 ships
  // alive sets this, and no new wave is drawn until a count finds 4 or fewer. The upper limit is
  // tested only between waves, so a running wave can exceed it.
  bool capped = false;
  LevelWaveData* wave = StartWave(nullptr);
  if (!wave)
    engine::Log::Warning("Level " + currentLevel_->name + " has no ship setup for round " +
                         std::to_string(roundIndex + 1) + ": the round brings no waves");
  // The budget is tested before a spawn, not against the ship's price, so the last ship may
  // overshoot it: at 98 of 100 points one more ship is still bought.
  while (wave && currentPoints < maxPoints) {
    int live = GetShipsAmount();
    if (capped) {
      if (live <= currentLevel_->MinActiveShips()) capped = false;
      co_await engine::Wait::Seconds(1);
    } else if (wave->IsFinished()) {
      wave->Finish();
      if (live < currentLevel_->MaxActiveShips())
        wave = StartWave(wave);
      else
        capped = true;
      co_await engine::Wait::Seconds(1);
    } else {
      wave->SpawnShip();
      if (AnimatedSlider* bar = progressIndicator.Get()) bar->value = maxPoints > 0 ? currentPoints / maxPoints : 1;
      co_await engine::Wait::Seconds(wave->SpawnDelay());
    }
  }
  // The budget can run out in the middle of a wave, which then has not been through the finished
  // branch.
  if (wave) wave->Finish();
  // roundIndex counts from 0, so with maxRounds 5 the bosses come at index 4. They join the ships
  // list, and the wait below therefore covers them too.
  if (currentLevel_->maxRounds == roundIndex + 1) co_await BossPhase();
  while (GetShipsAmount() > 0) co_await engine::Wait::Seconds(1);
  for (;;) {
    // Read before the wait, so the round closes a full second after the count was seen at zero.
    int launched = shipsInProcess;
    co_await engine::Wait::Seconds(1);
    if (launched <= 0) break;
  }
  ShowProgress(false);
  if (engine::GameObject* resources = playerResources.Get()) resources->SetActive(true);
  if (bossPooler) {
    bossPooler->Clear();
    bossPooler.reset();
  }
  // Cleared before the results window opens, since StartNewRound turns away any start while it is
  // set.
  roundRunning_ = false;
  SetRoundFinished();
}

engine::Routine WaveSpawner::BossPhase() {
  // With the flag set the bosses wait for an empty field; otherwise they join the ships still
  // alive.
  if (currentLevel_->spawnAfterWaveEnd)
    while (GetShipsAmount() > 0) co_await engine::Wait::Seconds(1);
  co_await engine::Wait::Seconds(2);
  ShowProgress(false);
  engine::GameObject* boss = currentLevel_->BossTemplate();
  if (!boss) co_return;
  const engine::Vector3 box = SpawnBoxScale();
  float width = box.x * currentLevel_->spawnWidth;
  // spawnHeight is a share of the box's half height above its centre: a centre at 5, a height of
  // 20 and a share of 0.5 give 10.
  float height = SpawnBoxPosition().y + box.y * currentLevel_->spawnHeight * 0.5f;
  bossPooler = std::make_unique<ZPoolerObjects>(boss, 1);
  const int total = currentLevel_->bossAmount;
  for (int i = 0; i < total; ++i) {
    SpawnBoss(width, height, i, total);
    // Without a delay there is no wait between bosses, so they all appear in the same frame.
    if (currentLevel_->spawnDelay > 0) co_await engine::Wait::Seconds(currentLevel_->spawnDelay);
  }
}

int WaveSpawner::GetShipsAmount() {
  int live = zorgsAmount;
  // Pooled ships stay listed after they are switched off, so an entry counts only while its object
  // exists and is active.
  for (const auto& entry : ships)
    if (engine::GameObject* ship = entry.Get(); ship && ship->activeSelf()) ++live;
  shipsLeft = live;
  return live;
}

void WaveSpawner::SpawnBoss(float width, float height, int curIndex, int total) {
  if (!bossPooler) return;
  engine::GameObject* object = bossPooler->GetPooledObject();
  // The pool can hand out an object that is already listed; a second entry would make
  // GetShipsAmount count it twice.
  if (std::none_of(ships.begin(), ships.end(), [object](const auto& entry) { return entry.Get() == object; }))
    ships.push_back(object);
  if (auto* ship = object->GetComponent<SpaceShip>()) ship->currentLevel = currentLevel_->bossLevel;
  // Several bosses stand evenly along a line across the box; one stands at the box's centre.
  float x = total > 1 ? (static_cast<float>(curIndex) / static_cast<float>(total - 1) - 0.5f) * width
                      : SpawnBoxPosition().x;
  object->transform().SetPositionAndRotation({x, height, SpawnBoxPosition().z}, SpawnBoxRotation());
  // Activated last, so that code run on enabling finds the boss's level and pose already set.
  object->SetActive(true);
}

// [SECTION] Pools

ZPoolerObjects* WaveSpawner::GetPoolerByShip(const engine::GameObject* shipTemplate) const {
  for (const auto& wave : wavesList)
    if (wave->pooler && wave->pooler->PooledObject() == shipTemplate) return wave->pooler.get();
  return nullptr;
}

ZPoolerObjects* WaveSpawner::GetPoolerByPrefab(engine::GameObject* templateObject) {
  for (const auto& pool : poolerList)
    if (pool->PooledObject() == templateObject) return pool.get();
  // The list owns each pool through a pointer, so the returned address survives the list's growth
  // and ends when GoNextLevel clears it.
  poolerList.push_back(std::make_unique<ZPoolerObjects>(templateObject, 1));
  return poolerList.back().get();
}

void WaveSpawner::InitLevelSpawn(LevelProfile* level) {
  // Pools are emptied while their owners still exist. Pointers from GetPoolerByShip do not outlive
  // this call, and a null level leaves no setups.
  for (const auto& wave : wavesList)
    if (wave->pooler) wave->pooler->Clear();
  wavesList.clear();
  if (!level) return;
  for (const LevelShipSetup& setup : level->listShips) wavesList.push_back(std::make_unique<LevelWave>(setup));
}

// [SECTION] The round's end and the way on

void WaveSpawner::SetRoundFinished() {
  RoundState = ERoundState::Finished;
  float gold = currentLevel_ ? currentLevel_->GoldMultiplier() : 1.0f;
  // Scaled in place, so this must run once per round and before the window shows the totals.
  // Fractions are dropped: 15 credits at 1.5 become 22. Scores are not multiplied.
  PlayerController::RoundCredits = TruncateToInt(static_cast<float>(PlayerController::RoundCredits) * gold);
  PlayerController::RoundCrystals = TruncateToInt(static_cast<float>(PlayerController::RoundCrystals) * gold);
  PlayerUI::ShowRewardWindow();
}

void WaveSpawner::GoNextLevel() {
  // Survival moves on to its next round by itself.
  if (dynSpawner) return;
  LevelLibrary* library = levelLibrary.Get();
  LevelProfile* level = library ? library->GetLevel(levelIndex) : nullptr;
  ++roundIndex;
  if (level && roundIndex >= level->maxRounds) {
    if (!level->WasCompleted()) level->SetCompleted();
    // The window is given the level just completed, so it has to come before the increment.
    if (TransitionWindow* window = transition.Get()) window->Activate(false, levelIndex);
    ++levelIndex;
    roundIndex = 0;
    for (const auto& pool : poolerList) pool->Clear();
    poolerList.clear();
  }
  // The furthest position compares level first, then round: going from level 2 round 4 to level 3
  // round 0 counts as progress, while replaying an earlier level changes nothing.
  if (levelIndex > maxLevelIndex) {
    maxLevelIndex = levelIndex;
    maxRoundIndex = roundIndex;
  } else if (levelIndex == maxLevelIndex && roundIndex > maxRoundIndex) {
    maxRoundIndex = roundIndex;
  }
}

}  // namespace spacetd
