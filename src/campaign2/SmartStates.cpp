// SmartChaseBehaviour, StateCruiserC2, Campaign2Assets.
#include "campaign2/SmartStates.h"

#include "campaign2/ModuleController.h"
#include "campaign2/ShipModule.h"
#include "enemies/BotWeapon.h"
#include "enemies/EnemyAssets.h"
#include "enemies/FlockGroup.h"
#include "platform/storage/AssetRegistry.h"

namespace spacetd {

namespace {
engine::Transform* PlayerShip() {
  ModuleController* ship = ModuleController::Instance();
  return ship ? ship->transform() : nullptr;
}
ShipModule* RandomModule() {
  ModuleController* ship = ModuleController::Instance();
  return ship ? ship->GetRandomModule() : nullptr;
}
bool Destroyed(const ShipModule* module) { return !module || module->Health <= 0; }
}  // namespace

// [SECTION] Chase

void SmartChaseBehaviour::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  speedFactor = reader.Float("speedFactor", speedFactor);
  minDist = reader.Float("minDist", minDist);
  randomAngle = reader.Float("randomAngle", randomAngle);
  minFlyTime = reader.Float("minFlyTime", minFlyTime);
  maxFlyTime = reader.Float("maxFlyTime", maxFlyTime);
}

void SmartChaseBehaviour::DrawLine() {
  float a = engine::Random::Range(-0.5f, 0.5f), b = engine::Random::Range(-0.5f, 0.5f);
  engine::Vector3 toTarget = target ? target->position() - Position() : Forward();
  rotV = engine::Quat::Euler(a * randomAngle, b * randomAngle, 0) * engine::Vec3::Normalized(toTarget);
  timer2.Activate(engine::Random::Range(minFlyTime, maxFlyTime));
}

void SmartChaseBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  SmartShip* own = ship();
  maxSpeed = own->Speed * speedFactor;
  FlockGroup* group = own->Group.get();
  engine::Transform* goal = group ? group->target.Get() : own->target.Get();
  ShipModule* under = goal ? goal->gameObject()->GetComponent<ShipModule>() : nullptr;
  if (!goal || (under && Destroyed(under))) {
    ShipModule* module = RandomModule();
    goal = module ? module->transform() : PlayerShip();
    if (group) group->target = goal;
  }
  target = goal;
  own->target = goal;
  if (group) group->lastAction = onExitDeactivate;
  DrawLine();
}

void SmartChaseBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  SmartShip* own = Active();
  if (!own || !target) return;
  engine::Vector3 distV = target->position() - Position();
  if (engine::Vec3::SqrMagnitude(distV) <= minDist * minDist) {
    Finish(animator);
    return;
  }
  if (timer2.IsFinished()) DrawLine();
  engine::Transform* player = PlayerShip();
  engine::Vector3 up = player ? player->up() : engine::Vec3::Up;
  parts_.TurnToward(engine::Quat::LookRotation(engine::Vec3::Normalized(rotV), up), maxTurn);
  parts_.Fly(Forward() * maxSpeed);
  if (BotWeapon* weapon = own->GetFirstWeapon())
    if (weapon->TargetInAngle(target->position())) weapon->ReloadAndShoot();
}

// [SECTION] Cruiser

void StateCruiserC2::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  rotationTime = reader.Float("rotationTime", rotationTime);
  moveFactor = reader.Float("moveFactor", moveFactor);
  maxSideAngle = reader.Float("maxSideAngle", maxSideAngle);
  maxUpAngle = reader.Float("maxUpAngle", maxUpAngle);
  maxDownAngle = reader.Float("maxDownAngle", maxDownAngle);
  minDistance = reader.Float("minDistance", minDistance);
  maxDistance = reader.Float("maxDistance", maxDistance);
  wanderRadius = reader.Float("wanderRadius", wanderRadius);
  minSyncDistance = reader.Float("minSyncDistance", minSyncDistance);
  maxSyncDistance = reader.Float("maxSyncDistance", maxSyncDistance);
  minSpeedDistance = reader.Float("minSpeedDistance", minSpeedDistance);
}

float StateCruiserC2::SyncValue(float d2) const {
  float minSq = minSyncDistance * minSyncDistance, maxSq = maxSyncDistance * maxSyncDistance;
  if (d2 < minSq) return maxPlayerDirection;
  if (d2 > maxSq) return 0;
  return 1 - (d2 - minSq) / (maxSq - minSq);
}

void StateCruiserC2::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  ship()->IsShooting = false;
  checkTimer.Activate(engine::Random::Value() * checkDelay);
  module = RandomModule();
  if (ShipModule* own = module.Get()) ship()->target = own->transform();
  floatSide = engine::Random::Range(0, 2) * 2 - 1;
  localPosition = {0, 0, 0};
  float pitch = engine::Random::Range(-maxUpAngle, maxDownAngle);
  float yaw = engine::Random::Range(-maxSideAngle, maxSideAngle);
  float r = engine::Random::Range(minDistance, maxDistance);
  defaultPosition = engine::Quat::Euler(pitch, yaw, 0) * engine::Vec3::Right * r;
  defaultPosition.x *= static_cast<float>(floatSide);
  forwardSpeed = {0, 0, 0};
}

void StateCruiserC2::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  SmartShip* own = Active();
  engine::Transform* player = PlayerShip();
  if (!own || !player) return;
  float dt = engine::Time::fixedDeltaTime();
  if (checkTimer.IsFinished()) {
    checkTimer.Activate(checkDelay);
    if (Destroyed(module.Get())) {
      module = RandomModule();
      if (ShipModule* next = module.Get()) own->target = next->transform();
    }
  }
  if (wanderTimer.IsFinished()) {
    wanderTimer.Activate(engine::Random::Range(minWanderDelay, maxWanderDelay));
    localPosition = defaultPosition + engine::Random::InsideUnitSphere() * engine::Random::Range(0.0f, wanderRadius);
  }
  engine::Vector3 desired = player->position() + player->rotation() * localPosition;
  engine::Vector3 dir = desired - Position();
  float d2 = engine::Vec3::SqrMagnitude(player->position() - Position());
  syncValue = SyncValue(d2);
  float minSq = minSpeedDistance * minSpeedDistance;
  float speed = d2 < minSq ? 1 : engine::Mathf::Min(d2 / minSq, 3.0f);
  float sync = engine::Mathf::Clamp(syncValue, 0.0f, 1.0f);
  engine::Vector3 heading = dir + (player->forward() - dir) * sync;
  engine::Vector3 forward = Forward() + (heading - Forward()) * engine::Mathf::Clamp(dt * rotationTime, 0.0f, 1.0f);
  if (engine::Vec3::SqrMagnitude(forward) > 1e-10f) parts_.transform->SetRotation(engine::Quat::LookRotation(forward, player->up()));
  if (engine::Vec3::SqrMagnitude(dir) > maxSpeed * maxSpeed) dir = engine::Vec3::Normalized(dir) * maxSpeed * speed;
  forwardSpeed = forwardSpeed + (dir - forwardSpeed) * (dt * moveFactor);
  parts_.Fly(forwardSpeed);
}

// [SECTION] Registration

void Campaign2Assets::Register() {
  EnemyAssets::Register();
  engine::AssetRegistry::Register<SmartChaseBehaviour>("SmartChaseBehaviour");
  engine::AssetRegistry::Register<StateCruiserC2>("StateCruiserC2");
}

}  // namespace spacetd
