// AuroraSpawner and its waves.
#include "voyage/AuroraSpawner.h"

#include <algorithm>

#include "core/MatchHub.h"
#include "core/PlayerEconomy.h"
#include "core/Station.h"
#include "enemies/FlockManager.h"
#include "enemies/FlockShip.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/Network.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/storage/JsonReader.h"
#include "voyage/NetShipV2.h"
#include "voyage/BossFly.h"
#include "voyage/PlayerShip.h"
#include "voyage/ShipManagerV2.h"

namespace spacetd {

// Turns the list of ship types into a running supply of enemies. Awake copies both assets,
// OnEnable finds the ship synchronisation object and builds one wave per ship type, and StartSpawn
// starts the routine that prepares a wave, spawns its ships and draws the next. Waves take their
// ships through GetPooledShip and report them through ShipSpawned, whose running points end the
// round. _currentWaves points into _listWaves, whose entries point into the copied ship list, so
// neither of those two lists may be resized while waves are in use.
engine::Event<int> AuroraSpawner::OnRoundFinished;
engine::Event<float> AuroraSpawner::OnProgress;

float AuroraSpawner::ResourceMultiplier() { return MatchHub::CoopResourceMultiplier; }

void AuroraShipsProfile::Load(const engine::JsonReader& reader) {
  shipList.clear();
  for (const engine::JsonReader& row : reader.Array("shipList")) {
    AuroraShipSpawn spawn;
    spawn.name = row.String("name");
    int prefab = row.Int("prefabId", 0);
    // The index is checked as an int before the cast, because a uint8_t would wrap: 256 would
    // quietly become template 0.
    if (prefab < 0 || prefab > 255) row.Fail("prefabId", "is not a template index");
    spawn.prefabId = static_cast<uint8_t>(prefab);
    spawn.shipPoints = row.Float("shipPoints", spawn.shipPoints);
    // WaveSize divides by this value. The negated test also catches NaN, which a plain "<= 0"
    // would let through.
    if (!(spawn.shipPoints > 0)) row.Fail("shipPoints", "must be above 0");
    spawn.oneWaveOneGroup = row.Bool("oneWaveOneGroup", spawn.oneWaveOneGroup);
    spawn.availableAfterSecs = row.Float("availableAfterSecs", spawn.availableAfterSecs);
    spawn.customOnOff = row.Bool("customOnOff", spawn.customOnOff);
    spawn.chanceToSpawn = row.Float("chanceToSpawn", spawn.chanceToSpawn);
    spawn.oneWaveOneDir = row.Bool("oneWaveOneDir", spawn.oneWaveOneDir);
    spawn.addRandomDir = row.Bool("addRandomDir", spawn.addRandomDir);
    spawn.randomAngle = row.Float("randomAngle", spawn.randomAngle);
    spawn.minDelay = row.Float("minDelay", spawn.minDelay);
    spawn.maxDelay = row.Float("maxDelay", spawn.maxDelay);
    spawn.useLimit = row.Bool("useLimit", spawn.useLimit);
    spawn.limitAmount = row.Int("limitAmount", spawn.limitAmount);
    shipList.push_back(spawn);
  }
  if (shipList.empty()) reader.Fail("shipList", "needs at least one ship type");
}

// [SECTION] Waves

int AuroraWave::WaveSize(float wavePoints, const AuroraShipSpawn& setup) {
  // For 30 wave points and 4-point ships n is 7; a limit of 5 cuts it to 5, and the draw then
  // starts at 5 / 3 = 1, so the wave has at least 2 ships. When one ship costs more than the
  // wave's points, n is 0 and the added 1 still gives a single ship.
  int n = static_cast<int>(wavePoints / setup.shipPoints);
  if (setup.useLimit) n = std::min(n, setup.limitAmount);
  n = std::max(n, 0);
  return engine::Random::Range(n / 3, n) + 1;
}

// Rearms a wave object for another run: resetting shipsSpawned makes IsFinished false again. The
// size is drawn from the profile's current WavePoints, so a wave prepared after a round's
// adaptation uses the new value.
void AuroraWave::Prepare() {
  if (Setup->oneWaveOneGroup)
    if (FlockManager* flocks = FlockManager::GetInstance()) group = flocks->GetNewGroup();
  shipsSpawned = 0;
  shipsAmount = WaveSize(spawner->DifficultProfile().WavePoints, *Setup);
  SpawnDelay = engine::Random::Range(Setup->minDelay, Setup->maxDelay);
  // A shared direction is drawn once here; otherwise SpawnShip draws a new one for each ship.
  if (Setup->oneWaveOneDir) SetRandomDir();
}

void AuroraWave::SetRandomDir() {
  float pitch = engine::Random::Range(spawner->spawnDownAngle, spawner->spawnUpAngle);
  float yaw = engine::Random::Range(0.0f, 360.0f);
  engine::Vector3 dir = engine::Quat::Euler(-pitch, yaw, 0) * engine::Vector3(0, 0, 1);
  PlayerShip* ship = PlayerShip::Instance();
  // The pitch and yaw are relative to the shared ship's own attitude, so the allowed band of
  // angles tilts with it.
  engine::Quaternion shipRotation = ship ? ship->transform()->rotation() : engine::Quat::Identity;
  engine::Vector3 up = ship ? ship->transform()->up() : engine::Vec3::Up;
  // Despite the name, this is an offset along world axes, already turned by the ship's rotation.
  // SpawnShip only adds the ship's position, so a wave with one direction follows the ship's
  // movement but not its later turns.
  localPosition = shipRotation * (dir * spawner->spawnDistance);
  localRotation = engine::Quat::LookRotation(-localPosition, up);
  if (Setup->addRandomDir)
    localRotation = localRotation * engine::Quat::Euler(engine::Random::Range(-Setup->randomAngle, Setup->randomAngle),
                                                        engine::Random::Range(-Setup->randomAngle, Setup->randomAngle), 0);
}

void AuroraWave::SpawnShip() {
  NetShipV2* net = spawner->GetPooledShip(PrefabId());
  // Counted before the null check, so a wave whose template yields no ship still reaches its end
  // instead of holding up the round. Such a miss costs no round points.
  ++shipsSpawned;
  if (!net) return;
  if (!Setup->oneWaveOneDir) SetRandomDir();
  const AuroraSpawnerProfile& profile = spawner->DifficultProfile();
  if (SpaceShip* ship = net->Ship()) {
    float hull = profile.GetEnemyHP(baseHull);
    ship->SetHull(hull);
    ship->currentLevel = profile.CurrentShipLevel();
    ship->Group = group;
    spawner->ShipSpawned(hull, Setup->shipPoints);
  }
  PlayerShip* shared = PlayerShip::Instance();
  engine::Vector3 at = (shared ? shared->transform()->position() : engine::Vector3(0, 0, 0)) + localPosition;
  net->InitMaster(at, localRotation);
}

// [SECTION] Life cycle

void AuroraSpawner::Awake() {
  instance_ = this;
  // The profile adapts after each round and the ship types carry a CanSpawn flag that changes
  // during play, so both are copied to keep the assets unchanged. BuildWaves needs ships_, which
  // makes this a precondition of OnEnable.
  if (spawnerProfile) profile_ = *spawnerProfile;
  if (shipsProfile) ships_ = std::make_shared<AuroraShipsProfile>(*shipsProfile);
  else ships_ = std::make_shared<AuroraShipsProfile>();
}

void AuroraSpawner::OnDestroy() {
  // Clears the instance only if it is still this one, so a newer spawner that has already
  // registered itself stays reachable.
  if (instance_.Get() == this) instance_ = nullptr;
}

void AuroraSpawner::OnEnable() {
  if (Network::HasClient() && Network::Client().InRoom()) {
    // In a room the synchronisation object is created through the network; without one, or if that
    // gives no manager, an existing instance is used.
    int viewId = Network::Client().Instantiate(shipManager, {}, {});
    if (NetView* view = Network::FindView(viewId)) ShipManager = view->gameObject()->GetComponent<ShipManagerV2>();
  }
  if (!ShipManager) ShipManager = ShipManagerV2::Instance();
  profile_.Initialize(0);
  MatchHub::CoopResourceMultiplier = profile_.BountyMultiplier;
  MatchHub::ScoresMultiplier = profile_.ScoreMultiplier();
  // Comes after the manager lookup, because each wave reads its base hull from the manager;
  // without a manager the hull stays 0.
  BuildWaves();
}

void AuroraSpawner::OnDisable() {
  // The routines spawn through ShipManager, so they stop before it is destroyed and cleared.
  StopAllRoutines();
  if (ShipManagerV2* manager = ShipManager.Get(); manager && Network::HasClient() && manager->view)
    Network::Client().Destroy(manager->view->ViewId());
  ShipManager = nullptr;
}

void AuroraSpawner::BuildWaves() {
  _listWaves.clear();
  _currentWaves.clear();
  _listWaves.reserve(ships_->shipList.size());
  for (AuroraShipSpawn& setup : ships_->shipList) {
    AuroraWave wave;
    wave.Setup = &setup;
    wave.spawner = this;
    // Closes the types marked customOnOff again; they stay out of the draw until AllowSpawn opens
    // them.
    setup.Init();
    // Types without a group per wave get one group here, which all their waves share.
    if (!setup.oneWaveOneGroup)
      if (FlockManager* flocks = FlockManager::GetInstance()) wave.group = flocks->GetNewGroup();
    if (ShipManagerV2* manager = ShipManager.Get()) wave.baseHull = manager->GetShipHull(setup.prefabId);
    _listWaves.push_back(wave);
  }
}

// [SECTION] Rounds

void AuroraSpawner::StartSpawn() {
  StopAllRoutines();
  // Set before the routine starts, since the routine reads it at once to decide which types are
  // available.
  _roundStartTime = engine::Time::time();
  StartRoutine(RoundRoutine());
}

void AuroraSpawner::StopSpawn() { StopAllRoutines(); }

int AuroraSpawner::ActiveShips() {
  int count = 0;
  for (const auto& entry : _listShips)
    if (engine::GameObject* ship = entry.Get(); ship && ship->activeSelf()) ++count;
  _shipsLeft = count;
  return count;
}

AuroraWave* AuroraSpawner::GetWaveByPrefabId(int prefabId) {
  for (AuroraWave& wave : _listWaves)
    if (wave.Setup && wave.Setup->prefabId == prefabId) return &wave;
  return nullptr;
}

NetShipV2* AuroraSpawner::GetPooledShip(uint8_t prefabId) {
  ShipManagerV2* manager = ShipManager.Get();
  NetShipV2* ship = manager ? manager->GetMasterShip(prefabId) : nullptr;
  if (!ship) return nullptr;
  engine::Ref<engine::GameObject> object = ship->gameObject();
  // A reused pool ship is already listed; adding it again would make ActiveShips count it twice.
  if (std::find(_listShips.begin(), _listShips.end(), object) == _listShips.end()) _listShips.push_back(object);
  return ship;
}

void AuroraSpawner::ShipSpawned(float hp, float points) {
  _totalEnemyHealth += hp;
  _currentPoints += points;
  float round = profile_.RoundPoints > 0 ? profile_.RoundPoints : 1;
  // The last ship may overshoot the budget, so progress is capped: 98 of 100 points plus a 5-point
  // ship gives 1, not 1.03.
  OnProgress.Invoke(std::min(_currentPoints / round, 1.0f));
}

void AuroraSpawner::AllowSpawn(int prefabId) {
  AuroraWave* wave = GetWaveByPrefabId(prefabId);
  if (!wave) return;
  wave->Setup->AllowSpawn();
  // _totalChance must stay the sum of the chances in _currentWaves, so a wave already in the draw
  // must not add its weight twice. A new one joins the round in progress without waiting for
  // availableAfterSecs.
  if (std::find(_currentWaves.begin(), _currentWaves.end(), wave) != _currentWaves.end()) return;
  _currentWaves.push_back(wave);
  _totalChance += wave->Setup->chanceToSpawn;
}

AuroraWave* AuroraSpawner::GetRandomWave(AuroraWave* current) {
  if (_currentWaves.empty()) return nullptr;
  if (_currentWaves.size() < 2) return _currentWaves.front();
  // The current wave's weight leaves the total just as the loop skips it. With chances 1, 2 and 3
  // and the second current, the total is 4; a draw of 2.5 passes the first, leaving 1.5, and lands
  // on the third.
  float total = _totalChance - (current ? current->Setup->chanceToSpawn : 0);
  float draw = engine::Random::Value() * total;
  for (size_t i = 0; i < _currentWaves.size(); ++i) {
    AuroraWave* wave = _currentWaves[i];
    if (wave == current) continue;
    if (draw <= wave->Setup->chanceToSpawn) return wave;
    draw -= wave->Setup->chanceToSpawn;
  }
  // Rounding carried the draw past the last weight: the last wave that is not the current one.
  for (size_t i = _currentWaves.size(); i-- > 0;)
    if (_currentWaves[i] != current) return _currentWaves[i];
  return _currentWaves.front();
}

void AuroraSpawner::SetRoundFinished() {
  float elapsed = engine::Time::time() - _roundStartTime;
  _realDPS = elapsed > 0 ? _totalEnemyHealth / elapsed : 0;
  // Without a station to measure, the round counts as passed with full hull.
  float health = 1;
  if (LobbyManager* hub = LobbyManager::Instance())
    if (Station* station = hub->station.Get(); station && station->MaxHealth() > 0)
      health = station->CurrentHealth() / station->MaxHealth();
  profile_.UpdateMultipliers(health, _realDPS);
  MatchHub::CoopResourceMultiplier = profile_.BountyMultiplier;
  engine::Log::Info("voyage: round " + std::to_string(profile_.CurrentRound) + " finished");
  OnRoundFinished.Invoke(profile_.CurrentRound);
}

engine::Routine AuroraSpawner::RoundRoutine() {
  AuroraWave* current = nullptr;
  _totalEnemyHealth = 0;
  _currentPoints = 0;
  PlayerEconomy::RoundCredits = PlayerEconomy::Credits;
  PlayerEconomy::RoundCrystals = PlayerEconomy::Crystals;
  _totalChance = 0;
  float passed = engine::Time::time() - _roundStartTime;
  _currentWaves.clear();
  for (AuroraWave& wave : _listWaves)
    if (wave.Setup->IsActive(passed)) {
      _currentWaves.push_back(&wave);
      _totalChance += wave.Setup->chanceToSpawn;
    }
  // With no wave eligible at the round start, the first ship type is drawn all the same.
  if (_currentWaves.empty() && !_listWaves.empty()) {
    _currentWaves.push_back(&_listWaves.front());
    _totalChance = _listWaves.front().Setup->chanceToSpawn;
  }
  bool reachedMax = false;
  current = GetRandomWave(nullptr);
  if (current) current->Prepare();
  for (;;) {
    // Tested before each step, so the round ends on points spawned, even while ships are still
    // alive. This routine then starts its successor and finishes.
    if (_currentPoints >= profile_.RoundPoints) {
      SetRoundFinished();
      StartRoutine(RoundRoutine());
      co_return;
    }
    int active = ActiveShips();
    if (!reachedMax) {
      if (current && !current->IsFinished()) {
        current->SpawnShip();
        co_await engine::Wait::Seconds(current->SpawnDelay);
      } else if (active < profile_.MaxActiveShips) {
        current = GetRandomWave(current);
        if (current) current->Prepare();
      } else {
        reachedMax = true;
      }
      // This second is added to SpawnDelay: with a delay of 2, ships of a wave come 3 seconds
      // apart.
      co_await engine::Wait::Seconds(1);
      continue;
    }
    // Once the maximum is reached, no wave is drawn until the live ships fall to the minimum. With
    // limits of 3 and 10, spawning pauses at 10 and resumes at 3, not at 9.
    if (active <= profile_.MinActiveShips) reachedMax = false;
    co_await engine::Wait::Seconds(1);
  }
}

engine::GameObject* AuroraSpawner::SpawnBoss() {
  ShipManagerV2* manager = ShipManager.Get();
  // Taken straight from the manager and not through GetPooledShip, so the boss is not added to the
  // ships that ActiveShips counts.
  NetShipV2* boss = manager ? manager->GetMasterShip(bossPrefabId) : nullptr;
  if (!boss) return nullptr;
  PlayerShip* shared = PlayerShip::Instance();
  engine::Vector3 at = shared ? shared->transform()->position() : engine::Vector3(0, 0, 0);
  engine::Quaternion heading = shared ? shared->transform()->rotation() : engine::Quat::Identity;
  boss->transform()->SetRotation(heading);
  engine::Vector3 offset(0, 0, 0);
  if (auto* flight = boss->GetComponent<AuroraBossFly>()) offset = flight->GetLocalPosition();
  // Subtracting the offset puts the riding point on the shared ship: with the ship at height 100
  // and an offset of 20 up, the boss's origin goes to 80.
  boss->InitMaster(at - offset, heading);
  return boss->gameObject();
}

engine::Routine AuroraSpawner::ReleaseShipPools() {
  // Spawning stops first, so that no routine asks for a ship while the pools are being removed.
  StopSpawn();
  if (ShipManagerV2* manager = ShipManager.Get()) co_await manager->ReleasePools(bossPrefabId);
  _listShips.erase(std::remove_if(_listShips.begin(), _listShips.end(), [](const auto& ship) { return !ship; }), _listShips.end());
}

void AuroraSpawner::SpawnWave(int prefabId) { StartRoutine(ScriptedWave(prefabId)); }

engine::Routine AuroraSpawner::ScriptedWave(int prefabId) {
  AuroraWave* wave = GetWaveByPrefabId(prefabId);
  if (!wave) co_return;
  wave->Prepare();
  co_await engine::Wait::Seconds(1);
  while (!wave->IsFinished()) {
    wave->SpawnShip();
    co_await engine::Wait::Seconds(wave->SpawnDelay);
  }
  // Opening the type last keeps a customOnOff type out of the random draw until its scripted wave
  // is fully out. StopSpawn or StartSpawn in between ends this routine, and the type stays closed.
  AllowSpawn(prefabId);
}

}  // namespace spacetd
