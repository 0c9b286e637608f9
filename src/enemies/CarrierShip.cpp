// CarrierShip, HangarShip and ForceForward.
#include "enemies/CarrierShip.h"

#include "enemies/ActivateWarp.h"

#include "core/ActiveMode.h"
#include "core/CampaignProgress.h"
#include "enemies/FlockManager.h"
#include "enemies/FlockShip.h"
#include "enemies/RoundDirector.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"

namespace spacetd {

// [SECTION] CarrierShip

void CarrierShip::Awake() {
  SpaceShip::Awake();
  // In other modes dynSpawner stays empty and FillShipData reports to nobody.
  if (ActiveMode::IsSurvival()) dynSpawner = RoundDirector::FindSurvival();
}

// Ships still in flight are pooled too, so they go down with their carrier.
void CarrierShip::OnDestroy() {
  for (const engine::Ref<engine::GameObject>& ship : pooledShips)
    if (engine::GameObject* object = ship.Get()) engine::Destroy(object);
  pooledShips.clear();
}

void CarrierShip::UpdateWithLvl() {
  SpaceShip::UpdateWithLvl();
  // The fraction is cut off: a level value of 3.9 allows 3 launches.
  ShipLimit = static_cast<int>(shipLimit.GetCurrentValue(currentLevel));
  ShipLaunchDelay = shipLaunchDelay.GetCurrentValue(currentLevel);
}

// With useFlock each crossing takes the next flock id; ships launched earlier keep the group they
// were given.
void CarrierShip::InitHangar() {
  timer.Activate(initLaunchDelay);
  shipsCounter = 0;
  if (useFlock)
    if (FlockManager* flocks = FlockManager::GetInstance()) flockGroup = flocks->GetGroup(flocks->GetNextFlockId());
}

void CarrierShip::CheckAndLaunchShip(int sideDirection) {
  if (!timer.IsFinished()) return;
  // Restarted before a ship is asked for, so an attempt that yields none also waits a full delay.
  timer.Activate(ShipLaunchDelay);
  engine::GameObject* ship = GetPooledShip();
  go = ship;
  if (!ship) return;
  ++shipsCounter;
  FillShipData(ship, sideDirection < 0 ? leftHangar.Get() : rightHangar.Get());
  // Activated last, once the ship has its place and group, because OnEnable starts the collision
  // delay and the count.
  ship->SetActive(true);
}

engine::GameObject* CarrierShip::GetPooledShip() {
  // Counts launches, not ships alive: with a limit of 3, losing a ship frees no slot until
  // InitHangar resets the counter.
  if (shipsCounter >= ShipLimit) return nullptr;
  for (const engine::Ref<engine::GameObject>& pooled : pooledShips)
    if (engine::GameObject* object = pooled.Get(); object && !object->activeSelf()) return object;
  const engine::GameObject* source = hangarShipPrefab.Get();
  if (!source) return nullptr;
  engine::GameObject* copy = engine::Instantiate(source);
  // Kept inactive while HangarShip gets its carrier and delay, so that its OnEnable finds them set
  // at launch.
  copy->SetActive(false);
  auto* hangar = copy->AddComponent<HangarShip>();
  hangar->Carrier = this;
  hangar->collisionDelay = collisionDelay;
  // Launched ships leave the hangar, not a warp portal.
  if (auto* warp = copy->GetComponent<ActivateWarp>()) warp->SetEnabled(false);
  if (SpaceShip* launched = copy->GetComponent<SpaceShip>()) {
    launched->currentLevel = currentLevel;
    // Remembered for FillShipData, which reports this hull for reused ships as well.
    hangarShipHP = launched->GetHull();
  }
  pooledShips.push_back(copy);
  return copy;
}

void CarrierShip::FillShipData(engine::GameObject* object, engine::Transform* hangar) {
  engine::Transform& placed = object->transform();
  const engine::Transform& from = hangar ? *hangar : *transform();
  placed.SetPositionAndRotation(from.position(), from.rotation());
  if (RoundDirector* spawner = dynSpawner.Get()) spawner->ShipSpawned(hangarShipHP, 0);
  if (useFlock)
    if (SpaceShip* launched = object->GetComponent<SpaceShip>()) launched->Group = flockGroup;
}

// [SECTION] HangarShip

void HangarShip::Awake() { rb = GetComponent<engine::Rigidbody>(); }

// Runs at each launch, also for a reused ship, so every flight is counted and gets its own
// collision delay.
void HangarShip::OnEnable() {
  CampaignProgress::IncShips();
  alive = true;
  if (engine::Rigidbody* body = rb.Get()) body->detectCollisions = false;
  StartRoutine(RestoreCollisions());
}

engine::Routine HangarShip::RestoreCollisions() {
  co_await engine::Wait::Seconds(collisionDelay);
  if (engine::Rigidbody* body = rb.Get()) body->detectCollisions = true;
}

void HangarShip::OnDisable() {
  // The flag pairs each IncShips with exactly one DecShips.
  if (!alive) return;
  CampaignProgress::DecShips();
  alive = false;
  // With the carrier gone nobody would reuse the ship, so it removes itself.
  if (!Carrier.Get()) engine::Destroy(gameObject());
}

// [SECTION] ForceForward

void ForceForward::Start() {
  ship = GetComponent<SpaceShip>();
  rb = GetComponent<engine::Rigidbody>();
  if (!rb.Get()) SetEnabled(false);
}

void ForceForward::FixedUpdate() {
  engine::Rigidbody* body = rb.Get();
  if (!body) return;
  // Acceleration mode ignores mass, so speed acts here as an acceleration, equal for light and
  // heavy ships.
  body->AddForce(transform()->forward() * speed, engine::EForceMode::Acceleration);
  if (SpaceShip* own = ship.Get()) own->CheckAndShoot();
}

}  // namespace spacetd
