// SmartSpawner.
#include "campaign2/SmartSpawner.h"

#include <algorithm>
#include <cmath>

#include "campaign2/C2Profile.h"
#include "campaign2/Campaign2.h"
#include "frontend/CampaignState.h"
#include "campaign2/ModularHealth.h"
#include "campaign2/ModuleController.h"
#include "campaign2/SmartBot.h"
#include "campaign2/SmartShip.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"

namespace spacetd {

engine::Event<> SmartSpawner::OnRoundFinished;

namespace {
// PushOut moves a spawn point that lies nearer to the player's ship than this out to this radius.
constexpr float kMinSpawnDistance = 250;
}

void SmartParam1::AdjustPercent(int level, float value) {
  maxPercent = defaultPercent * std::pow(value, static_cast<float>(level));
}

// [SECTION] Start-up and events

void SmartSpawner::InitInstance() {
  instance_ = this;
  // Each subscription captures this and names it as owner, which lets OnDestroy drop them by
  // owner.
  Campaign2::OnStart.Subscribe([this] { OnStart(); }, this);
  Campaign2::OnRoundSet.Subscribe([this](C2Profile* chapter, int round) { OnRoundSet(chapter, round); }, this);
  Campaign2::OnSave.Subscribe([this](tavro::CampaignState& state) { OnSave(state); }, this);
  Campaign2::OnLoad.Subscribe([this](tavro::CampaignState& state) { OnLoad(state); }, this);
}

// Copies the configured thresholds into defaultPercent. This must happen before the first
// SetAdjust, because AdjustPercent multiplies that copy and a copy still at 0 would turn each
// threshold into 0.
void SmartSpawner::Init() {
  for (SmartParam1& row : listHpAdjust) row.Init();
  for (SmartParam1& row : listDpsAdjust) row.Init();
}

void SmartSpawner::OnDestroy() {
  Campaign2::OnStart.UnsubscribeOwner(this);
  Campaign2::OnRoundSet.UnsubscribeOwner(this);
  Campaign2::OnSave.UnsubscribeOwner(this);
  Campaign2::OnLoad.UnsubscribeOwner(this);
  if (campaign) campaign->Destroy();
  campaign = nullptr;
  // The instance is cleared only while it still points here, so a spawner that has taken over in
  // the meantime stays registered.
  if (instance_.Get() == this) instance_ = nullptr;
}

// [SECTION] Reach

void SmartSpawner::FixedUpdate() {
  if (!roundRunning) {
    reachClock_ = 0;
    return;
  }
  reachClock_ += engine::Time::fixedDeltaTime();
  if (reachClock_ < 1) return;
  // Passes the time really accumulated rather than a flat second, so the overshoot of the last
  // fixed step is counted in unreachedTime too.
  CheckReach(reachClock_);
  reachClock_ = 0;
}

void SmartSpawner::CheckReach(float seconds) {
  ModuleController* player = ModuleController::Instance();
  if (!player) return;
  std::vector<SmartBot*> bots = player->GetComponentsInChildren<SmartBot>(true);
  // The loop walks a copy, so a ship that leaves listActive during the pass cannot invalidate the
  // iteration.
  SmartShipList live = listActive;
  for (const engine::Ref<SmartShip>& entry : live) {
    SmartShip* ship = entry.Get();
    if (!ship || !ship->gameObject()->activeInHierarchy()) continue;
    bool reached = std::any_of(bots.begin(), bots.end(), [ship](SmartBot* bot) { return bot->CanReach(ship); });
    if (reached) {
      ship->unreachedTime = 0;
      continue;
    }
    ship->unreachedTime += seconds;
    if (ship->unreachedTime < kCloseInDelay) continue;
    // The count restarts after each step, so every further step needs another full kCloseInDelay
    // out of reach. From a scale of 1 the steps give 0.7, 0.49, 0.343 and then 0.25, where the
    // floor holds; from the fifth step on the post changes sides instead.
    ship->unreachedTime = 0;
    if (ship->postScale > kMinPostScale)
      ship->postScale = std::max(kMinPostScale, ship->postScale * kCloseInStep);
    else
      ++ship->postSideFlips;
  }
}

void SmartSpawner::OnRoundSet(C2Profile* chapter, int round) {
  // The old chapter is destroyed only when a different one replaces it, and both comparisons need
  // the old pointer, so campaign is assigned after them. Setting another round of the same
  // initialised chapter skips Init and only passes the round on.
  if (campaign && campaign != chapter) campaign->Destroy();
  if (chapter && (chapter != campaign || !chapter->initialised)) chapter->Init();
  campaign = chapter;
  roundIndex = round;
  if (campaign) campaign->OnRoundSet(round);
}

void SmartSpawner::OnStart() {
  shipDamage = 0;
  // Zero means there is no earlier rate to compare with, so the first AdjustByDPS of the round
  // only records one. healthFactor and damageFactor are not reset here and carry over from round
  // to round.
  prevDPS = 0;
  prevTime = engine::Time::time();
  // Stops a round routine that is still waiting, so that two of them never spawn ships side by
  // side.
  StopAllRoutines();
  StartRoutine(RoundRoutine());
}

void SmartSpawner::OnSave(tavro::CampaignState& state) {
  auto record = std::make_shared<tavro::SpawnerState>();
  record->healthFactor = healthFactor;
  record->damageFactor = damageFactor;
  record->adjustLevel = adjustLevel;
  state.SpawnerState = record;
}

void SmartSpawner::OnLoad(tavro::CampaignState& state) {
  // The routine stops first, so it cannot resume and spawn while the ships are being cleared. A
  // state without a spawner record leaves the current factors and level as they are.
  StopAllRoutines();
  roundRunning = false;
  DeactivateAll();
  if (state.SpawnerState) {
    healthFactor = state.SpawnerState->healthFactor;
    damageFactor = state.SpawnerState->damageFactor;
    adjustLevel = state.SpawnerState->adjustLevel;
  }
}

void SmartSpawner::DeactivateAll() {
  while (!listActive.empty()) {
    SmartShip* ship = listActive.back().Get();
    if (ship && ship->gameObject()->activeSelf()) {
      ship->gameObject()->SetActive(false);  // leaves the lists through Deregister
    }
    // Removes the entry if it is still last, as with a dead reference or a ship that was already
    // inactive. Without this the loop would meet the same entry again and never end.
    if (!listActive.empty() && listActive.back().Get() == ship) listActive.pop_back();
  }
}

// [SECTION] Lists

SmartShipList* SmartSpawner::GetShipsByType(EOwner kind) {
  switch (kind) {
    case EOwner::Fighter: return &listFighters;
    case EOwner::Frigate: return &listFrigates;
    case EOwner::Cruiser: return &listCruisers;
    case EOwner::Carrier: return &listCarriers;
    case EOwner::Suicider: return &listSuiciders;
    case EOwner::Boss: return &listStructures;
    case EOwner::Worm: return &listWorms;
    // A kind without its own list gives null, and Register then enters the ship in listActive
    // alone.
    default: return nullptr;
  }
}

void SmartSpawner::Register(SmartShip* ship) {
  if (!ship) return;
  if (SmartShipList* list = GetShipsByType(ship->shipType)) list->emplace_back(ship);
  listActive.emplace_back(ship);
}

void SmartSpawner::Deregister(SmartShip* ship) {
  auto drop = [ship](SmartShipList& list) {
    auto found = std::find_if(list.begin(), list.end(), [ship](const engine::Ref<SmartShip>& entry) { return entry.Get() == ship; });
    if (found == list.end()) return false;
    list.erase(found);
    return true;
  };
  if (SmartShipList* list = GetShipsByType(ship->shipType)) drop(*list);
  // The ship's full maxHealth counts towards the destruction rate at the moment it leaves.
  // Counting only when the entry was found keeps a second call for the same ship from adding it
  // twice.
  if (drop(listActive)) shipDamage += ship->maxHealth;
}

// [SECTION] Adaptive difficulty

void SmartSpawner::SetAdjust(int level) {
  for (SmartParam1& row : listHpAdjust) row.AdjustPercent(level, adjustValue);
  for (SmartParam1& row : listDpsAdjust) row.AdjustPercent(level, adjustValue);
}

namespace {
// The first row whose threshold is at or below the measured value wins, so rows must run from the
// highest threshold to the lowest. With thresholds 0.8, 0.5 and 0.2, a value of 0.6 picks the
// second. The factors are multiplied in, so successive calls compound; a value below every
// threshold changes nothing.
void ApplyFirstRow(const std::vector<SmartParam1>& table, float measured, float& healthFactor, float& damageFactor) {
  for (const SmartParam1& row : table) {
    if (row.maxPercent <= measured) {
      healthFactor *= row.healthFactor;
      damageFactor *= row.damageFactor;
      return;
    }
  }
}
}  // namespace

void SmartSpawner::AdjustByHealth() {
  ModuleController* ship = ModuleController::Instance();
  ModularHealth* health = ship ? ship->Health() : nullptr;
  // Written as a negated comparison so that a NaN maximum is turned away along with zero and
  // negative ones, before the division.
  if (!health || !(health->MaxHealth() > 0)) return;
  playerHealth = health->CurrentHealth() / health->MaxHealth();
  ApplyFirstRow(listHpAdjust, playerHealth, healthFactor, damageFactor);
}

void SmartSpawner::AdjustByDPS() {
  // With no losses the method leaves prevTime alone, so the measuring window keeps growing until a
  // ship has gone.
  if (shipDamage == 0) return;
  float now = engine::Time::time();
  float elapsed = now - prevTime;
  if (!(elapsed > 0)) return;
  if (prevDPS == 0) {
    prevDPS = shipDamage / elapsed;
    shipDamage = 0;
    prevTime = now;
    return;
  }
  // The present rate relative to the previous one. With prevDPS at 10 and 600 health removed in 30
  // s, this is 600 / 10 / 30 = 2, twice as fast as before. The present rate then becomes the
  // reference for the next call.
  dpsFactor = (shipDamage / prevDPS) / elapsed;
  ApplyFirstRow(listDpsAdjust, dpsFactor, healthFactor, damageFactor);
  prevDPS = shipDamage / elapsed;
  prevTime = now;
  shipDamage = 0;
}

// [SECTION] Spawn geometry

float SmartSpawner::CurrentZoom() const {
  engine::Camera* camera = engine::Camera::main();
  ModuleController* ship = ModuleController::Instance();
  if (!camera || !ship) return 0;
  return engine::Vec3::Magnitude(camera->transform()->position() - ship->transform()->position());
}

void SmartSpawner::GenViewPosition() {
  int side = engine::Random::Range(0, 4);
  // Viewport coordinates run from 0 to 1 on screen. This one runs from -0.1 to 1.1 along the
  // chosen edge while the other is fixed 0.1 outside, so the point is off screen; GetSpawnPosition
  // supplies the depth.
  float along = engine::Random::Value() * 1.2f - 0.1f;
  switch (side) {
    case 0: viewPosition = {-0.1f, along, 0}; break;
    case 1: viewPosition = {along, -0.1f, 0}; break;
    case 2: viewPosition = {1.1f, along, 0}; break;
    default: viewPosition = {along, 1.1f, 0}; break;
  }
}

void SmartSpawner::GenSpawnDist() { genDist = CurrentZoom() + engine::Random::Value() * maxDistance; }

// Shifts the wave's shared depth by the change in zoom since the last call. With genDist 240 saved
// at zoom 200, a zoom of 260 gives 300, so the ships keep the same 60 units beyond the player.
// RoundRoutine must have set savedDist and genDist first.
void SmartSpawner::RestoreSpawnDist() {
  float zoom = CurrentZoom();
  genDist += zoom - savedDist;
  savedDist = zoom;
}

engine::Vector3 SmartSpawner::PushOut(const engine::Vector3& world) const {
  ModuleController* ship = ModuleController::Instance();
  if (!ship) return world;
  engine::Vector3 centre = ship->transform()->position();
  engine::Vector3 offset = world - centre;
  float distance = engine::Vec3::Magnitude(offset);
  if (distance >= kMinSpawnDistance) return world;
  if (distance < 1e-5f) return centre;
  // Scales the offset without turning it: a point 100 units away is multiplied by 2.5 and lands at
  // 250 in the same direction.
  return centre + offset * (kMinSpawnDistance / distance);
}

engine::Vector3 SmartSpawner::GetSpawnPosition() const {
  engine::Vector3 view = viewPosition;
  view.z = genDist;
  engine::Camera* camera = engine::Camera::main();
  engine::Vector3 world = camera ? camera->ViewportToWorldPoint(view) : view;
  return PushOut(world);
}

void SmartSpawner::SetSpawnInFront(const C2ShipProfile& wave, engine::Transform& ship) const {
  float x = wave.RandomAngle();
  float y = wave.RandomAngle();
  // The two random angles tilt the world's forward axis, not the player's heading, and
  // spawnDistance sets the range without going through PushOut.
  engine::Vector3 direction = engine::Quat::Euler(x, y, 0) * engine::Vec3::Forward;
  ModuleController* player = ModuleController::Instance();
  engine::Vector3 centre = player ? player->transform()->position() : engine::Vector3(0, 0, 0);
  ship.SetPosition(centre + direction * wave.spawnDistance);
}

// [SECTION] The round

void SmartSpawner::SpawnOne(C2ShipProfile& wave) {
  SmartShip* ship = wave.SpawnShip(roundFactor * healthFactor, roundFactor * damageFactor);
  if (!ship) return;
  ship->InitSpawner(this);
  engine::Transform& body = *ship->transform();
  switch (wave.spawnType) {
    case EShipSpawn::InFront: SetSpawnInFront(wave, body); break;
    case EShipSpawn::SameOutOfCameraView:
      RestoreSpawnDist();
      body.SetPosition(GetSpawnPosition());
      break;
    case EShipSpawn::OutOfCameraView:
      GenViewPosition();
      GenSpawnDist();
      body.SetPosition(GetSpawnPosition());
      break;
  }
  if (ModuleController* player = ModuleController::Instance()) {
    engine::Transform& hull = *player->transform();
    engine::Vector3 look = hull.position() - body.position();
    if (engine::Vec3::SqrMagnitude(look) > 1e-10f) body.SetRotation(engine::Quat::LookRotation(look, hull.up()));
  }
  ++spawnedShips;
  // Activation comes last, so whatever the ship does on waking finds its spawner, position and
  // rotation already set.
  ship->gameObject()->SetActive(true);
}

engine::Routine SmartSpawner::RoundRoutine() {
  C2ShipProfile* previous = nullptr;
  waveCounter = 0;
  spawnedShips = 0;
  withdrawnShips = 0;
  roundRunning = true;
  for (SmartShipList* list : {&listFighters, &listFrigates, &listCruisers, &listCarriers, &listSuiciders, &listWorms,
                              &listStructures, &listActive})
    list->clear();
  SetAdjust(adjustLevel);
  if (campaign) campaign->InitRound(roundIndex);
  co_await engine::Wait::Seconds(5);
  // Growth starts with the first round: index 0 gives 1.02 and index 9 gives 1.02 to the tenth,
  // about 1.219, with the default basePower.
  roundFactor = std::pow(basePower, static_cast<float>(roundIndex + 1));
  while (campaign && campaign->RoundPoints > 0) {
    // The upper bound is tested between waves, not inside one. Once it is reached, spawning pauses
    // until the count has fallen to MinActiveShips: with bounds of 4 and 10, a new wave waits for
    // only 4 to be left.
    if (LiveCount() < campaign->MaxActiveShips) {
      C2ShipProfile* wave = campaign->GetRandomWave(previous);
      previous = wave;
      ++waveCounter;
      if (!wave) break;
      // This kind draws one edge point and depth for the whole wave, and SpawnOne then only
      // corrects the depth for zoom.
      if (wave->spawnType == EShipSpawn::SameOutOfCameraView) {
        GenViewPosition();
        savedDist = CurrentZoom();
        GenSpawnDist();
      }
      // With the default of 3, waves 3, 6, 9 and so on adjust the factors. The first test turns
      // adjustment off at 0 and also guards the modulo.
      if (adjustEveryWave > 0 && waveCounter % adjustEveryWave == 0) {
        AdjustByHealth();
        AdjustByDPS();
      }
      while (!wave->IsFinished()) {
        if (wave->CanSpawn()) {
          SpawnOne(*wave);
          co_await engine::Wait::Seconds(wave->RandomDelay());
        } else {
          co_await engine::Wait::Seconds(1);
        }
      }
      co_await engine::Wait::Seconds(1);
    } else {
      while (campaign && LiveCount() > campaign->MinActiveShips) co_await engine::Wait::Seconds(1);
    }
  }
  // The last ships: a few that neither side can finish withdraw after a while without a loss
  // (they leave with their health, so no wreck and no bounty), and the round ends.
  int live = LiveCount();
  float lastLoss = engine::Time::time();
  while (LiveCount() > 0) {
    co_await engine::Wait::Seconds(1);
    if (LiveCount() < live) {
      live = LiveCount();
      lastLoss = engine::Time::time();
    } else if (engine::Time::time() - lastLoss >= kWithdrawDelay) {
      // The count must be taken before DeactivateAll empties the list, which also ends the loop.
      withdrawnShips += LiveCount();
      DeactivateAll();
    }
  }
  // Each finished round takes one level of easing away, down to 0, so the two levels added by
  // DecreaseDifficult fade over two rounds.
  adjustLevel = std::max(0, adjustLevel - 1);
  roundRunning = false;
  co_await engine::Wait::Seconds(3);
  if (Campaign2* controller = Campaign2::Instance()) controller->CloseAll();
  OnRoundFinished.Invoke();
}

}  // namespace spacetd
