// DynamicSpawner, its waves and the selection of a difficulty.
#include "rounds/DynamicSpawner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/MusicPlayer.h"
#include "rounds/PlayerController.h"
#include "core/SoundManager.h"
#include "core/Station.h"
#include "enemies/EffectsManager.h"
#include "enemies/WarpTime.h"
#include "enemies/FlockManager.h"
#include "enemies/ShipPrefab.h"
#include "enemies/SpaceShip.h"
#include "core/DynSpawnerData.h"
#include "leaderboards/DreamloScores.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/storage/AssetError.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"
#include "rounds/LevelWaveData.h"
#include "rounds/PlayerUI.h"
#include "rounds/RoundMath.h"
#include "rounds/LevelStatsManager.h"
#include "rounds/RoundStat.h"
#include "rounds/SkyboxProfile.h"
#include "platform/render/RenderSettings.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

namespace {

std::string Fixed0(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", std::isfinite(value) ? value : 0.0f);
  return text;
}

// The difficulties' list: their asset paths, in the order the leaderboards number them.
class DifficultyList : public engine::ScriptableObject {
 public:
  std::vector<std::string> profilesList;
  void Load(const engine::JsonReader& reader) override { profilesList = reader.Strings("profilesList"); }
};

}  // namespace

// [SECTION] Selection

bool DynamicSpawner::ProfileInitiated = false;
SelectedDifficulty DynamicSpawner::selectedProfile;
std::vector<DifficultProfile> DynamicSpawner::profiles;
ERoundState DynamicSpawner::RoundState = ERoundState::New;
engine::Color DynamicSpawner::WarpColor{0.45f, 0.75f, 1.0f, 1.0f};
int DynamicSpawner::lastUpdatedScore = 0;

void DynamicSpawner::SetProfile(std::shared_ptr<DifficultProfile> profile) {
  selectedProfile = std::move(profile);
  ProfileInitiated = true;
}

const std::vector<DifficultProfile>& DynamicSpawner::ListedProfiles() {
  if (!profiles.empty()) return profiles;
  std::vector<std::string> paths;
  try {
    if (const DifficultyList* list = engine::Resources::Load<DifficultyList>(kDifficultiesList)) paths = list->profilesList;
  } catch (const engine::AssetError& error) {
    engine::Log::Error(std::string("The survival difficulties cannot be read: ") + error.what());
  }
  for (const std::string& path : paths) {
    try {
      if (const DifficultProfile* profile = engine::Resources::Load<DifficultProfile>(path)) profiles.push_back(*profile);
    } catch (const engine::AssetError& error) {
      engine::Log::Error("Difficulty " + path + " refused: " + error.what());
    }
  }
  return profiles;
}

bool DynamicSpawner::SelectDifficulty(int index) {
  const std::vector<DifficultProfile>& listed = ListedProfiles();
  if (index < 0 || index >= static_cast<int>(listed.size())) {
    SetProfile(nullptr);
    return false;
  }
  SetProfile(std::make_shared<DifficultProfile>(listed[static_cast<size_t>(index)]));
  return true;
}

const DifficultProfile* DynamicSpawner::FindListedProfile(const std::string& name) {
  for (const DifficultProfile& profile : ListedProfiles())
    if (profile.name == name) return &profile;
  return nullptr;
}

int DynamicSpawner::GetIndexByName(const std::string& name) {
  const std::vector<DifficultProfile>& listed = ListedProfiles();
  for (size_t i = 0; i < listed.size(); ++i)
    if (listed[i].name == name) return static_cast<int>(i);
  return 0;
}

void DynamicSpawner::SelectSaved(const DynSpawnerData* data) {
  if (!data) {
    SetProfile(nullptr);
    return;
  }
  const std::vector<DifficultProfile>& listed = ListedProfiles();
  // A difficulty no longer listed loads as the first one.
  int index = data->profileIndex >= 0 && data->profileIndex < static_cast<int>(listed.size()) ? data->profileIndex : 0;
  if (listed.empty()) {
    SetProfile(nullptr);
    return;
  }
  auto copy = std::make_shared<DifficultProfile>(listed[static_cast<size_t>(index)]);
  copy->LoadFrom(*data);
  SetProfile(copy);
  if (DynamicSpawner* spawner = Instance()) {
    spawner->Init(true);
    spawner->InitSpawn(&selectedProfile->spawnProfile);
  }
}

void DynamicSpawner::UpdateScores(DreamloScores& client) {
  if (!selectedProfile || PlayerController::Scores == lastUpdatedScore) {
    client.RequestGlobalScores(true);
    return;
  }
  client.UpdateScore(GetIndexByName(selectedProfile->name), PlayerController::Scores);
  lastUpdatedScore = PlayerController::Scores;
}

// [SECTION] Waves

DynWave::DynWave(const ShipSpawn& spawn) : setup(spawn) {
  if (engine::GameObject* ship = ShipPrefab::TemplateOf(spawn.prefab)) pooler = std::make_unique<ZPoolerObjects>(ship, 1);
}

DynWaveData::DynWaveData(DynWave& wave, DynamicSpawner& owner)
    : spawn(wave.setup), pooler(wave.pooler.get()), spawner(owner) {
  scale = owner.SpawnBoxScale() * 0.5f;
  if (pooler)
    if (engine::GameObject* model = ShipPrefab::TemplateOf(spawn.prefab))
      if (auto* ship = model->GetComponent<SpaceShip>()) shipHull = ship->GetHull();
}

int DynWaveData::WaveSize(float spawnPoints, const ShipSpawn& spawn) {
  float base = spawn.shipPoints > 0 ? spawnPoints / spawn.shipPoints : 0;
  // Content that gives no number or a huge one still brings a bounded wave.
  if (!std::isfinite(base) || base < 0) base = 0;
  int b = TruncateToInt(std::min(base, 10000.0f));
  if (spawn.useLimit) b = std::min(b, spawn.limit);
  return engine::Random::Range(b / 3, b - 1) + 1;
}

void DynWaveData::Init() {
  if (spawn.useFlock)
    if (FlockManager* flocks = FlockManager::GetInstance()) group = flocks->GetGroup(flockId++);
  const DifficultProfile* profile = DynamicSpawner::Profile();
  shipsAmount = WaveSize(profile ? profile->spawnPoints : 1, spawn);
  shipsSpawned = 0;
  progress = 0;
  spawnPosition = static_cast<EDynSpawnPosition>(engine::Random::Range(0, spawn.allowSamePosSpawn ? 5 : 4));
  if (spawnPosition == EDynSpawnPosition::Random || spawnPosition == EDynSpawnPosition::Same) {
    invert = ESpawnSubPos::none;
  } else {
    invert = static_cast<ESpawnSubPos>(engine::Random::Range(0, 4));
    dirHorizontal = engine::Random::Value() > 0.5f ? 1 : -1;
    dirVertical = engine::Random::Value() > 0.5f ? 1 : -1;
  }
  baseDelay = engine::Random::Range(spawn.minDelay, spawn.maxDelay);
  width = scale.x * engine::Random::Range(0.0f, 1.0f);
  height = scale.y * engine::Random::Range(0.0f, 1.0f);
  depth = scale.z * engine::Random::Range(0.0f, 1.0f);
  engine::Vector3 p = spawner.SpawnBoxPosition();
  center.x = p.x + engine::Random::Range(-0.5f, 0.5f) * scale.x;
  center.y = p.y + engine::Random::Value() * 0.5f * scale.y;
  center.z = p.z + engine::Random::Range(-0.5f, 0.5f) * scale.z;
}

engine::Vector3 DynWaveData::GetShipPosition() {
  const float t = progress - 0.5f;
  auto draw = [] { return engine::Random::Value() - 0.5f; };
  engine::Vector3 at = shipPosition;
  switch (spawnPosition) {
    case EDynSpawnPosition::Horizontal:
      at = {center.x + width * t * static_cast<float>(dirHorizontal), center.y + draw() * height, center.z + draw() * depth};
      break;
    case EDynSpawnPosition::Vertical:
      at = {center.x + draw() * width, center.y + height * t * static_cast<float>(dirVertical), center.z + draw() * depth};
      break;
    case EDynSpawnPosition::Diagonal:
      at = {center.x + width * static_cast<float>(dirHorizontal) * t, center.y + height * static_cast<float>(dirVertical) * t,
            center.z + draw() * depth};
      break;
    case EDynSpawnPosition::Random:
      at = {center.x + width * draw(), center.y + height * draw(), center.z + depth * draw()};
      break;
    case EDynSpawnPosition::Same:
      if (shipsSpawned == 0) at = {center.x + width * draw(), center.y + height * draw(), center.z + depth * draw()};
      break;
  }
  switch (invert) {
    case ESpawnSubPos::invertX: height = -height; break;
    case ESpawnSubPos::invertY: width = -width; break;
    case ESpawnSubPos::invertXY:
      height = -height;
      width = -width;
      break;
    case ESpawnSubPos::none: break;
  }
  shipPosition = at;
  return at;
}

void DynWaveData::SpawnShip() {
  if (!pooler) {
    // A ship that does not exist ends its wave at once.
    shipsSpawned = shipsAmount;
    return;
  }
  engine::GameObject* object = pooler->GetPooledObject();
  auto& list = spawner.GetShipsList();
  if (std::none_of(list.begin(), list.end(), [object](const auto& entry) { return entry.Get() == object; }))
    list.push_back(object);
  object->transform().SetPositionAndRotation(GetShipPosition(), spawner.SpawnBoxRotation());
  const DifficultProfile* profile = DynamicSpawner::Profile();
  float hp = profile ? profile->GetEnemyHP(shipHull) : shipHull;
  if (!std::isfinite(hp) || hp <= 0) hp = std::max(1.0f, shipHull);
  if (auto* ship = object->GetComponent<SpaceShip>()) {
    ship->SetHull(hp);
    ship->currentLevel = profile ? TruncateToInt(profile->shipLevel) : 0;
    if (spawn.useFlock) ship->Group = group;
  }
  spawner.ShipSpawned(hp, spawn.shipPoints);
  object->SetActive(true);
  ++shipsSpawned;
  if (spawn.activateWarp)
    if (EffectsManager* effects = EffectsManager::GetInstance()) {
      if (!warpInitiated) {
        warpInitiated = true;
        warpSize = LevelWaveData::CalcWarpSize(*object);
      }
      engine::Transform& placed = object->transform();
      const engine::Vector3 portalAt = placed.position() + placed.forward() * warpSize;
      // A wave that comes out of one place keeps its first portal open for the ships after it.
      if (spawnPosition != EDynSpawnPosition::Same)
        effects->WarpEffect(portalAt, placed.rotation(), warpSize, spawn.warpTime, DynamicSpawner::WarpColor);
      else if (shipsSpawned == 1)
        warpEffect = effects->OpenWarp(portalAt, placed.rotation(), warpSize, DynamicSpawner::WarpColor);
    }
  progress = static_cast<float>(shipsSpawned) / static_cast<float>(std::max(1, shipsAmount));
  RandomizeDelay(spawn.addRandomDelay);
}

void DynWaveData::Finish() {
  if (spawnPosition != EDynSpawnPosition::Same) return;
  if (WarpTime* portal = warpEffect.Get()) portal->CloseWarp();
  warpEffect = nullptr;
}

void DynWaveData::RandomizeDelay(float value) { spawnDelay_ = baseDelay + value * engine::Random::Value(); }

// [SECTION] The spawner

DynamicSpawner* DynamicSpawner::GetInstance() { return static_cast<DynamicSpawner*>(FindSurvival()); }

ZPoolerObjects* DynamicSpawner::PoolForShip(const engine::GameObject* shipTemplate) const {
  for (const auto& wave : wavesList)
    if (wave->pooler && wave->pooler->PooledObject() == shipTemplate) return wave->pooler.get();
  return nullptr;
}

void DynamicSpawner::Awake() {
  if (survival_ && survival_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  survival_ = this;
  Init(true);
  InitSpawn(selectedProfile ? &selectedProfile->spawnProfile : nullptr);
}

// After every object of the scene woke: the hub the station is mounted on is there.
void DynamicSpawner::Start() {
  if (selectedProfile) ApplyEnvironment();
}

void DynamicSpawner::ApplyEnvironment() {
  const SkyboxProfile* looks = skyboxProfile;
  if (!looks) return;
  if (const SurviveSkybox* sky = looks->GetRandomSkybox()) {
    engine::RenderSettings::skybox = sky->skyboxMaterial;
    WarpColor = sky->warpColor;
  }
  if (engine::GameObject* model = looks->GetRandomStation())
    if (PlayerController* hub = PlayerController::instance()) hub->MountStation(model);
}

void DynamicSpawner::OnDestroy() {
  if (survival_.Get() == this) survival_ = nullptr;
}

void DynamicSpawner::Init(bool skipCheck) {
  if (initiated && !skipCheck) return;
  initiated = true;
  DifficultProfile* profile = selectedProfile.get();
  if (!profile) return;
  // The running copy: the listed difficulty itself never changes during play.
  auto copy = std::make_shared<DifficultProfile>(*profile);
  selectedProfile = copy;
  profIndex = GetIndexByName(copy->name);
  copy->BountyMultiplier = copy->bountyMultiplier * copy->GetGoldMultiplier();
}

void DynamicSpawner::InitSpawn(const ShipSpawnProfile* profile) {
  wavesData.clear();
  wavesList.clear();
  if (!profile) return;
  for (const ShipSpawn& spawn : profile->shipList) wavesList.push_back(std::make_unique<DynWave>(spawn));
}

engine::Vector3 DynamicSpawner::SpawnBoxPosition() const {
  engine::Transform* box = spawnBox.Get();
  return box ? box->position() : engine::Vector3{0, 0, 200};
}
engine::Quaternion DynamicSpawner::SpawnBoxRotation() const {
  engine::Transform* box = spawnBox.Get();
  return box ? box->rotation() : engine::Quaternion();
}
engine::Vector3 DynamicSpawner::SpawnBoxScale() const {
  engine::Transform* box = spawnBox.Get();
  return box ? box->localScale() : engine::Vector3{100, 40, 40};
}

void DynamicSpawner::StartRound() {
  if (running_ || !selectedProfile) return;
  RoundState = ERoundState::Started;
  WaveSpawner::dynSpawner = true;
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  PlayerUI::ButtonStartEnabled(false);
  PlayerController::RoundCredits = PlayerController::RoundCrystals = 0;
  PlayerController::LaserHits = 0;
  PlayerController::AmmoShots = PlayerController::ShipsDestroyed = PlayerController::AmmoHits = 0;
  engine::Log::Info("SPAWNER: Round " + std::to_string(selectedProfile->round + 1) + " started.Total points " +
                    Fixed0(SafeBudget()) + ", wave points " + Fixed0(selectedProfile->spawnPoints));
  ships.clear();
  running_ = true;
  StartRoutine(RoundRoutine());
}

void DynamicSpawner::ShipSpawned(float hp, float points) {
  std::lock_guard<std::mutex> lock(lockObj_);
  totalEnemyHealth += hp;
  currentPoints += points;
}

int DynamicSpawner::GetShipsAmount() {
  shipsLeft = static_cast<int>(std::count_if(ships.begin(), ships.end(), [](const auto& entry) {
    engine::GameObject* object = entry.Get();
    return object && object->activeSelf();
  }));
  return shipsLeft;
}

DynWaveData* DynamicSpawner::GetRandomWave(const DynWaveData* current) {
  if (wavesData.empty()) return nullptr;
  if (wavesData.size() == 1) return wavesData.front().get();
  float total = 0;
  for (const auto& wave : wavesData)
    if (wave.get() != current) total += std::max(0.0f, wave->spawn.chanceToSpawn);
  DynWaveData* last = nullptr;
  if (total > 0) {
    float pick = engine::Random::Range(0.0f, total);
    for (const auto& wave : wavesData) {
      if (wave.get() == current) continue;
      float chance = std::max(0.0f, wave->spawn.chanceToSpawn);
      if (chance <= 0) continue;
      last = wave.get();
      if (pick <= chance) return wave.get();
      pick -= chance;
    }
  }
  // Rounding walked past the end of the weights (or every weight is 0): the last eligible wave,
  // else any other than the current one.
  if (last) return last;
  for (const auto& wave : wavesData)
    if (wave.get() != current) return wave.get();
  return wavesData.front().get();
}

float DynamicSpawner::SafeBudget() const {
  const DifficultProfile* profile = selectedProfile.get();
  float value = profile ? profile->GetPointsValue() : 0;
  // Drifted or broken terms never give a round without end.
  if (!std::isfinite(value)) {
    engine::Log::Warning("SPAWNER: the round's points budget is not a number; using the constant term");
    value = profile && std::isfinite(profile->pointsConst) ? profile->pointsConst : 10;
  }
  return std::clamp(value, 0.0f, 1e6f);
}

float DynamicSpawner::StationHealth() const {
  PlayerController* hub = PlayerController::instance();
  Station* station = hub ? hub->station.Get() : nullptr;
  return station ? station->scale() : 1.0f;
}

engine::Routine DynamicSpawner::RoundRoutine() {
  for (;;) {
    DifficultProfile* profile = selectedProfile.get();
    if (!profile) break;
    if (MusicPlayer* music = MusicPlayer::GetInstance()) music->SelectLayer(MusicPlayer::kLayerCombat);
    RoundState = ERoundState::Started;
    PlayerController::RoundScores = 0;
    PlayerController::RoundCredits = PlayerController::Credits;
    PlayerController::RoundCrystals = PlayerController::Crystals;
    PlayerController::RoundStartTime = engine::Time::time();
    killsAtRoundStart_ = PlayerController::ShipsDestroyed;
    scoresAtRoundStart_ = PlayerController::Scores;
    {
      std::lock_guard<std::mutex> lock(lockObj_);
      totalEnemyHealth = currentPoints = 0;
    }
    if (FlockManager* flocks = FlockManager::GetInstance()) flocks->ClearGroups();
    wavesData.clear();
    for (const auto& wave : wavesList)
      if (wave->setup.IsActive(profile->round)) wavesData.push_back(std::make_unique<DynWaveData>(*wave, *this));
    // A round in which no ship is due yet brings the earliest ones rather than nothing.
    if (wavesData.empty())
      for (const auto& wave : wavesList) wavesData.push_back(std::make_unique<DynWaveData>(*wave, *this));
    randomWaves = 0;
    for (const auto& wave : wavesData) randomWaves += wave->spawn.chanceToSpawn;
    budget_ = SafeBudget();
    const int minActive = profile->GetMinActiveShips();
    const int maxActive = profile->GetMaxActiveShips();
    bool capped = false;
    wavesThisRound_ = shipsThisRound_ = 0;
    DynWaveData* wave = GetRandomWave(nullptr);
    if (!wave) {
      engine::Log::Error("SPAWNER: the difficulty " + profile->name + " has no ships; survival stops");
      break;
    }
    wave->Init();
    ++wavesThisRound_;
    while (currentPoints < budget_) {
      int live = GetShipsAmount();
      if (capped) {
        if (live <= minActive) capped = false;
        co_await engine::Wait::Seconds(1);
      } else if (!wave->IsFinished()) {
        wave->SpawnShip();
        ++shipsThisRound_;
        co_await engine::Wait::Seconds(wave->SpawnDelay());
      } else {
        wave->Finish();
        if (live < maxActive) {
          wave = GetRandomWave(wave);
          wave->Init();
          ++wavesThisRound_;
        } else {
          capped = true;
        }
        co_await engine::Wait::Seconds(1);
      }
      if (!selectedProfile) co_return;
    }
    wave->Finish();
    SetRoundFinished();
    GoNextLevel();
  }
  running_ = false;
}

void DynamicSpawner::SetRoundFinished() {
  RoundState = ERoundState::Finished;
  DifficultProfile* profile = selectedProfile.get();
  if (!profile) return;
  profile->BountyMultiplier = profile->bountyMultiplier * profile->GetGoldMultiplier();
  engine::Log::Info("SPAWNER: Round finished.");
  engine::Log::Info("Credits: +" + std::to_string(PlayerController::Credits - PlayerController::RoundCredits));
  engine::Log::Info("Crystals: +" + std::to_string(PlayerController::Crystals - PlayerController::RoundCrystals));
  engine::Log::Info("Gold multiplier " + Fixed0(profile->GetGoldMultiplier() * 100) + "%");
  const float seconds = engine::Time::time() - PlayerController::RoundStartTime;
  // The round joins this device's records of the difficulty (a file that cannot be written is
  // logged there and the run goes on).
  // Survival kills pay their score straight into the total, so the round's score is what the
  // total gained since the round began.
  auto stat = std::make_shared<RoundStat>(PlayerController::ShipsDestroyed - killsAtRoundStart_, PlayerController::Accuracy(),
                                          seconds, PlayerController::Scores - scoresAtRoundStart_);
  LevelStatsManager::UpdateSurviveRound(profIndex, WaveSpawner::roundIndex, stat);
  realDPS = seconds > 0 ? totalEnemyHealth / seconds : 0;
  if (!std::isfinite(realDPS)) realDPS = 0;
  const float health = StationHealth();
  RoundRecord record;
  record.round = WaveSpawner::roundIndex;
  record.budget = budget_;
  record.spent = currentPoints;
  record.wavePoints = profile->spawnPoints;
  record.waves = wavesThisRound_;
  record.ships = shipsThisRound_;
  record.health = health;
  record.realDps = realDPS;
  profile->UpdateMultipliers(WaveSpawner::roundIndex, health, realDPS);
  profile->ApplyMultipliers();
  record.difficult = profile->difficult;
  record.hpMultiplier = profile->hpMultiplier;
  record.pointsMultiplier = profile->pointsMultiplier;
  record.goldMultiplier = profile->goldMultiplier;
  record.bounty = profile->BountyMultiplier;
  history.push_back(record);
}

void DynamicSpawner::GoNextLevel() {
  ++WaveSpawner::roundIndex;
  if (DifficultProfile* profile = selectedProfile.get()) profile->round = WaveSpawner::roundIndex;
  PlayerUI::UpdateRoundInfo();
}

}  // namespace spacetd
