// SmartBehaviour, SmartChaseBehaviour, StateCruiserC2, SmartBehaviour2, StateWormC2, Campaign2Assets.
#include "campaign2/SmartStates.h"

#include <algorithm>
#include <cmath>

#include "campaign2/C2FlockProfiles.h"
#include "campaign2/ModuleController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/Resources.h"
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
// An empty reference counts as destroyed, so the states replace a module that is gone and one
// without health through the same test.
bool Destroyed(const ShipModule* module) { return !module || module->Health <= 0; }
}  // namespace

/// The unit push away from the colliders on `layers` around `at`, those of `own` skipped.
engine::Vector3 Avoidance(const engine::Vector3& at, float radius, uint32_t layers, const engine::Rigidbody* own) {
  engine::Vector3 sum(0, 0, 0);
  // Adds up the offsets pointing from each foreign collider to `at`, unweighted, so colliders on
  // opposite sides cancel out: one 2 units to the left and one 1 unit to the right leave a push of
  // 1 to the right. Only the direction survives, since the sum is made a unit vector at the end.
  for (engine::Collider* collider : engine::Physics::OverlapSphere(at, radius, layers))
    if (collider->attachedRigidbody() != own) sum = sum + (at - collider->transform()->position());
  return SafeUnit(sum);
}

engine::Vector3 AvoidanceOutsideGroup(const engine::Vector3& at, float radius, uint32_t layers,
                                      const engine::Collider* ownCollider, const FlockGroup* group) {
  engine::Vector3 sum(0, 0, 0);
  for (engine::Collider* collider : engine::Physics::OverlapSphere(at, radius, layers)) {
    if (collider == ownCollider) continue;
    if (group) {
      engine::Rigidbody* body = collider->attachedRigidbody();
      // Group members are compared by transform, so a collider on a child object is traced to the
      // body it belongs to. A collider without a rigidbody stands for itself.
      const engine::Transform* owner = body ? body->transform() : collider->transform();
      const auto& members = group->BoidsList();
      if (std::any_of(members.begin(), members.end(), [owner](const auto& member) { return member.Get() == owner; })) continue;
    }
    sum = sum + (at - collider->transform()->position());
  }
  return SafeUnit(sum);
}

// [SECTION] Flock follower

void SmartBehaviour::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  std::string path = reader.RequiredString("behaviour");
  behaviour = engine::Resources::Load<FlockProfile>(path);
  // A missing profile is reported at load time, where the path is still known, instead of
  // surfacing later as a ship that does not steer.
  if (!behaviour) reader.Fail("behaviour", "no flock profile \"" + path + "\"");
  driveFactor = reader.Float("driveFactor", driveFactor);
  proximity = reader.Float("proximity", proximity);
  boidDepth = reader.Int("boidDepth", boidDepth);
  if (boidDepth < 0) reader.Fail("boidDepth", "cannot be negative");
  onDefaultAction = reader.String("onDefaultAction", onDefaultAction);
  avoidCollisions = reader.Bool("avoidCollisions", avoidCollisions);
  checkDelay = reader.Float("checkDelay", checkDelay);
  checkRadius = reader.Float("checkRadius", checkRadius);
  // A mask of 0, the default, means no layers: the update then skips the physics query and uses a
  // zero avoidance.
  checkLayers = static_cast<uint32_t>(reader.Int("checkLayers", 0));
}

void SmartBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  SmartShip* own = ship();
  // The slots are created once and reused on later entries.
  if (!slots_) slots_ = std::make_shared<FlockBehaviour>();
  // A pooled ship comes back in another group and at another level: refresh what the profiles read.
  slots_->SqrAvoidanceRadius = proximity * proximity;
  slots_->maxSpeed = maxSpeed;
  slots_->sqrMaxSpeed = maxSpeed * maxSpeed;
  slots_->MaxTurn = maxTurn;
  slots_->Group = own->Group;
  listBoids_.clear();
  own->IsShooting = false;
  avoidance = {0, 0, 0};
  queries = 0;
  // A random first delay spreads the overlap queries of ships that enter together over different
  // steps.
  if (avoidCollisions) checkTimer.Activate(engine::Random::Value() * checkDelay);
}

void SmartBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  SmartShip* own = Active();
  if (!own || !slots_) return;
  engine::Transform& body = *parts_.transform;
  FlockGroup* group = own->Group.get();
  // A ship without a group, or one that is now its head, has nobody to follow. It raises the
  // group's lastAction, which SmartChaseBehaviour records, or else onDefaultAction, so the
  // animator can move it to another state, and it flies straight on during this step.
  if (!group || group->head.Get() == &body) {
    animator.SetBool(group && !group->lastAction.empty() ? group->lastAction : onDefaultAction, true);
    parts_.Fly(body.forward() * maxSpeed);
    return;
  }
  if (avoidCollisions && checkTimer.IsFinished()) {
    checkTimer.Activate(checkDelay);
    ++queries;
    avoidance = checkLayers ? Avoidance(Position(), checkRadius, checkLayers, parts_.rb.Get()) : engine::Vector3(0, 0, 0);
  }
  group->GetNearBoids(&body, listBoids_, boidDepth);
  engine::Vector3 m = behaviour ? behaviour->CalcMove(body, listBoids_, *slots_) : engine::Vector3(0, 0, 0);
  move = (m + avoidance) * driveFactor;
  // Caps the move without stretching it: with maxSpeed 10, a move of length 15 becomes 10 while
  // one of length 4 stays 4.
  if (engine::Vec3::SqrMagnitude(move) > maxSpeed * maxSpeed) move = engine::Vec3::Normalized(move) * maxSpeed;
  // A zero move has no direction, so the ship keeps its heading while Fly gets a zero velocity.
  if (engine::Vec3::SqrMagnitude(move) > 0) body.SetForward(move);
  parts_.Fly(move);
  // The group's target goes before the ship's own, so the whole group fires at what its leader
  // picked.
  engine::Transform* aim = group->target ? group->target.Get() : own->target.Get();
  if (aim)
    if (BotWeapon* weapon = own->GetFirstWeapon())
      if (weapon->TargetInAngle(aim->position())) weapon->ReloadAndShoot();
}

// [SECTION] Chase

void SmartChaseBehaviour::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  speedFactor = reader.Float("speedFactor", speedFactor);
  minDist = reader.Float("minDist", minDist);
  randomAngle = reader.Float("randomAngle", randomAngle);
  minFlyTime = reader.Float("minFlyTime", minFlyTime);
  maxFlyTime = reader.Float("maxFlyTime", maxFlyTime);
  checkDelay = reader.Float("checkDelay", checkDelay);
  checkRadius = reader.Float("checkRadius", checkRadius);
  checkFactor = reader.Float("checkFactor", checkFactor);
  checkLayers = static_cast<uint32_t>(reader.Int("checkLayers", 0));
}

void SmartChaseBehaviour::DrawLine() {
  // Both numbers lie between -0.5 and 0.5, so randomAngle is the full width of the spread: 40
  // tilts the course by up to 20 degrees either way on each axis.
  float a = engine::Random::Range(-0.5f, 0.5f), b = engine::Random::Range(-0.5f, 0.5f);
  engine::Vector3 toTarget = target ? target->position() - Position() : Forward();
  rotV = engine::Quat::Euler(a * randomAngle, b * randomAngle, 0) * engine::Vec3::Normalized(toTarget);
  // The course is fixed until this timer ends, so the ship flies a straight leg and only the next
  // draw takes the target's new position into account.
  timer2.Activate(engine::Random::Range(minFlyTime, maxFlyTime));
}

void SmartChaseBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  SmartShip* own = ship();
  maxSpeed = own->Speed * speedFactor;
  FlockGroup* group = own->Group.get();
  engine::Transform* goal = group ? group->target.Get() : own->target.Get();
  // Only a goal that is itself a ship module can count as destroyed here; any other goal is kept
  // as it is.
  ShipModule* under = goal ? goal->gameObject()->GetComponent<ShipModule>() : nullptr;
  if (!goal || (under && Destroyed(under))) {
    ShipModule* module = RandomModule();
    goal = module ? module->transform() : PlayerShip();
    // Writes the new goal back to the group, since the followers aim at the group's target and
    // would otherwise keep the old one.
    if (group) group->target = goal;
  }
  target = goal;
  own->target = goal;
  // Left for the followers: one that finds itself head in SmartBehaviour raises this bool.
  if (group) group->lastAction = onExitDeactivate;
  timer.Activate(engine::Random::Value() * checkDelay);
  avoidance = {0, 0, 0};
  // Must follow the assignment of target, because the first leg is aimed at it.
  DrawLine();
}

void SmartChaseBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  SmartShip* own = Active();
  if (!own || !target) return;
  engine::Vector3 distV = target->position() - Position();
  if (timer.IsFinished()) {
    timer.Activate(checkDelay);
    const engine::Collider* self = own->GetComponent<engine::Collider>();
    // Group members are left out, so the leader is not pushed around by its own followers.
    avoidance = checkLayers ? AvoidanceOutsideGroup(Position(), checkRadius, checkLayers, self, own->Group.get())
                            : engine::Vector3(0, 0, 0);
  }
  if (engine::Vec3::SqrMagnitude(distV) <= minDist * minDist) {
    // Within minDist the chase ends before any steering or firing in this step.
    Finish(animator);
    return;
  }
  if (timer2.IsFinished()) DrawLine();
  engine::Transform* player = PlayerShip();
  // The player's up direction serves as the roll reference, so the ships bank with the player's
  // ship and not with the world.
  engine::Vector3 up = player ? player->up() : engine::Vec3::Up;
  // rotV has unit length, so checkFactor states how much avoidance weighs against the course: at 2
  // it counts twice as much.
  engine::Vector3 result = avoidance * checkFactor + rotV;
  if (engine::Vec3::SqrMagnitude(result) > 1e-10f)
    parts_.TurnToward(engine::Quat::LookRotation(engine::Vec3::Normalized(result), up), maxTurn);
  // The velocity follows the present heading, not the wanted one, so the turn limited by maxTurn
  // becomes a curve.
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
  checkDelay = reader.Float("checkDelay", checkDelay);
  checkRadius = reader.Float("checkRadius", checkRadius);
  checkLayers = static_cast<uint32_t>(reader.Int("checkLayers", 0));
}

// Takes a squared distance and fades linearly in it, not in the distance itself. With sync
// distances of 10 and 20, a ship 15 away gives 1 - (225 - 100) / 300, about 0.58. The near value
// is maxPlayerDirection, and the caller clamps the result to the range 0 to 1.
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
  avoidance = {0, 0, 0};
  module = RandomModule();
  if (ShipModule* own = module.Get()) ship()->target = own->transform();
  // Turns a draw of 0 or 1 into -1 or 1, the side of the player's ship on which the post lies.
  floatSide = engine::Random::Range(0, 2) * 2 - 1;
  localPosition = {0, 0, 0};
  float pitch = engine::Random::Range(-maxUpAngle, maxDownAngle);
  float yaw = engine::Random::Range(-maxSideAngle, maxSideAngle);
  float r = engine::Random::Range(minDistance, maxDistance);
  // The post is an offset in the player's local frame, so it is stored once and turned into a
  // world position on each update.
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
    avoidance = checkLayers ? Avoidance(Position(), checkRadius, checkLayers, parts_.rb.Get()) : engine::Vector3(0, 0, 0);
    if (Destroyed(module.Get())) {
      module = RandomModule();
      // When no module is left, the ship keeps its former target instead of losing it.
      if (ShipModule* next = module.Get()) own->target = next->transform();
    }
  }
  if (wanderTimer.IsFinished()) {
    wanderTimer.Activate(engine::Random::Range(minWanderDelay, maxWanderDelay));
    // Scatters around defaultPosition and not around the last point, so repeated draws cannot
    // carry the ship away from its post by more than wanderRadius.
    localPosition = defaultPosition + engine::Random::InsideUnitSphere() * engine::Random::Range(0.0f, wanderRadius);
  }
  // A ship no turret has reached for a while holds a nearer post (see SmartSpawner::CheckReach).
  engine::Vector3 post = localPosition * own->postScale;
  // An odd number of flips mirrors the post to the other side and an even number brings it back.
  // Only the local copy changes, so scale and flips do not build up in localPosition.
  if (own->postSideFlips % 2 == 1) post.x = -post.x;
  engine::Vector3 desired = player->position() + player->rotation() * post;
  engine::Vector3 dir = desired - Position();
  // With an obstacle near, the distance to the post is dropped and both directions weigh the same.
  // Otherwise a far post would give a vector so long that the unit push hardly counted.
  if (engine::Vec3::SqrMagnitude(avoidance) >= 1e-10f) dir = (avoidance + SafeUnit(dir)) * maxSpeed;
  float d2 = engine::Vec3::SqrMagnitude(player->position() - Position());
  syncValue = SyncValue(d2);
  float minSq = minSpeedDistance * minSpeedDistance;
  // Speeds up ships that have fallen behind. With minSpeedDistance 100, a ship 150 away gets 22500
  // / 10000 = 2.25, and the factor stops at 3.
  float speed = d2 < minSq ? 1 : engine::Mathf::Min(d2 / minSq, 3.0f);
  float sync = engine::Mathf::Clamp(syncValue, 0.0f, 1.0f);
  // Near the player the nose turns parallel to the player's ship. This affects rotation alone: the
  // velocity below still comes from dir, so the cruiser can slide sideways to its post.
  engine::Vector3 heading = dir + (player->forward() - dir) * sync;
  engine::Vector3 forward = Forward() + (heading - Forward()) * engine::Mathf::Clamp(dt * rotationTime, 0.0f, 1.0f);
  if (engine::Vec3::SqrMagnitude(forward) > 1e-10f) parts_.transform->SetRotation(engine::Quat::LookRotation(forward, player->up()));
  // The speed factor applies only when dir is longer than maxSpeed. Closer to the post, dir keeps
  // its own length, so the ship slows down as it arrives.
  if (engine::Vec3::SqrMagnitude(dir) > maxSpeed * maxSpeed) dir = engine::Vec3::Normalized(dir) * maxSpeed * speed;
  // The velocity closes a share of the gap each step, 2 percent for a step of 0.02 s and
  // moveFactor 1, which gives the heavy ship inertia. forwardSpeed must therefore survive between
  // updates.
  forwardSpeed = forwardSpeed + (dir - forwardSpeed) * (dt * moveFactor);
  parts_.Fly(forwardSpeed);
}

// [SECTION] Profile flight

void SmartBehaviour2::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  std::string path = reader.RequiredString("behaviour");
  behaviour = engine::Resources::Load<FlockProfile>(path);
  if (!behaviour) reader.Fail("behaviour", "no flock profile \"" + path + "\"");
  initTarget = reader.Bool("initTarget", initTarget);
  trackTarget = reader.Bool("trackTarget", trackTarget);
  minSpeedDistance = reader.Float("minSpeedDistance", minSpeedDistance);
  collisionFactor = reader.Float("collisionFactor", collisionFactor);
  checkRadius = reader.Float("checkRadius", checkRadius);
  checkLayers = static_cast<uint32_t>(reader.Int("checkLayers", 0));
}

// Works on squared distances, so the speed grows with the square: at one and a half times
// minSpeedDistance it is 2.25 times maxSpeed. From twice that distance on it stays at 4 times.
float SmartBehaviour2::SpeedAt(float sqrDistance) const {
  float minSq = minSpeedDistance * minSpeedDistance;
  if (sqrDistance < minSq) return maxSpeed;
  return maxSpeed * engine::Mathf::Min(sqrDistance / minSq, 4.0f);
}

void SmartBehaviour2::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  if (!slots_) slots_ = std::make_shared<FlockBehaviour>();
  // Replaces any earlier timer, so a reused ship does not continue the timing of its previous
  // flight.
  slots_->TimerRandForward.emplace();
  ship()->IsShooting = false;
  avoidance = {0, 0, 0};
  checkTimer.Activate(engine::Random::Value() * checkDelay);
  if (initTarget) {
    module = RandomModule();
    if (ShipModule* own = module.Get()) ship()->target = own->transform();
  }
}

void SmartBehaviour2::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  SmartShip* own = Active();
  engine::Transform* player = PlayerShip();
  if (!own || !player || !behaviour) return;
  // Kept squared, as both SpeedAt and the removal test compare it with squared limits.
  f = engine::Vec3::SqrMagnitude(Position() - player->position());
  float speed = SpeedAt(f);
  if (checkTimer.IsFinished()) {
    checkTimer.Activate(checkDelay);
    avoidance = checkLayers ? Avoidance(Position(), checkRadius, checkLayers, parts_.rb.Get()) : engine::Vector3(0, 0, 0);
    // With initTarget off, a module that was never chosen is empty and counts as destroyed, so the
    // first check picks one.
    if (trackTarget && Destroyed(module.Get())) {
      module = RandomModule();
      if (ShipModule* next = module.Get()) own->target = next->transform();
    }
    if (f > kRemoveSqrDistance) {
      own->gameObject()->SetActive(false);
      // The ship has just been deactivated, so the step must not go on to steer and fly it.
      return;
    }
  }
  float dt = engine::Time::fixedDeltaTime();
  // The neighbour list is empty: this state uses a flock profile to steer a single ship, with
  // avoidance added before the sum is made a unit vector.
  engine::Vector3 v = SafeUnit(behaviour->CalcMove(*parts_.transform, {}, *slots_) + avoidance * collisionFactor);
  // The step length is the blend weight: at 0.02 s, 2 percent of the new direction mixes with 98
  // percent of the old, so a turn takes on the order of a second.
  engine::Vector3 heading = v * dt + Forward() * (1 - dt);
  if (engine::Vec3::SqrMagnitude(heading) > 1e-10f) parts_.transform->SetRotation(engine::Quat::LookRotation(heading, player->up()));
  parts_.Fly(Forward() * speed);
}

// [SECTION] Worm attack

void StateWormC2::Load(const engine::JsonReader& reader) {
  checkRadius = reader.Float("checkRadius", checkRadius);
  checkLayers = static_cast<uint32_t>(reader.Int("checkLayers", 0));
  attackLayers = static_cast<uint32_t>(reader.Int("attackLayers", 0));
  avoidMultiplier = reader.Float("avoidMultiplier", avoidMultiplier);
  targetMultiplier = reader.Float("targetMultiplier", targetMultiplier);
  randomAngle = reader.Float("randomAngle", randomAngle);
  minDistUp = reader.Float("minDistUp", minDistUp);
  minUpAngle = reader.Float("minUpAngle", minUpAngle);
  maxUpAngle = reader.Float("maxUpAngle", maxUpAngle);
  attackTime = reader.Float("attackTime", attackTime);
  disableDistance = reader.Float("disableDistance", disableDistance);
  scaredDelay = reader.Float("scaredDelay", scaredDelay);
}

void StateWormC2::Query(uint32_t layers) {
  // The states of the worm share this timer and the resulting avoidance, which stays in force
  // until the next query.
  collisionTimer.Activate(checkDelay);
  queried = true;
  obstacles_ = layers ? engine::Physics::OverlapSphere(Position(), checkRadius, layers) : std::vector<engine::Collider*>{};
  engine::Vector3 sum(0, 0, 0);
  engine::Transform* self = parts_.transform.Get();
  // The worm's own parts are told apart by their root transform, so its segments do not push it
  // away from itself.
  for (engine::Collider* collider : obstacles_)
    if (collider->transform()->root() != self) sum = sum + (Position() - collider->transform()->position());
  avoidance = SafeUnit(sum);
}

engine::Quaternion StateWormC2::RandomTilt() {
  engine::Vector2 disc = engine::Random::InsideUnitCircle();
  float length = std::sqrt(disc.x * disc.x + disc.y * disc.y);
  if (length < 1e-5f) return engine::Quat::Identity;
  // Dividing by the length puts the point on the unit circle, so the amount of tilt is set by
  // randomAngle and only its direction is random. For (0.3, 0.4) and 30 degrees this gives angles
  // of 18 and 24. A point too near the middle has no usable direction and returned earlier.
  return engine::Quat::Euler(disc.x / length * randomAngle, disc.y / length * randomAngle, 0);
}

void StateWormC2::CalcDirection() {
  // The course is kept for a random time, so the worm weaves towards its target in tilted legs.
  dirTimer.Activate(engine::Random::Range(minRandomTime, maxRandomTime));
  engine::Transform* goal = ship()->target.Get();
  engine::Vector3 toward = goal ? SafeUnit(goal->position() - Position()) : Forward();
  dir = RandomTilt() * toward;
}

// Expects the caller to have put the wanted direction in result; its length does not matter. The
// worm turns 4 percent of the remaining way in a step of 0.02 s and flies along its actual nose,
// so changes of course become wide arcs. Its own up direction is the reference, which keeps it
// from rolling abruptly.
void StateWormC2::TurnAndFly() {
  engine::Transform& body = *parts_.transform;
  engine::Vector3 wanted = SafeUnit(result);
  if (engine::Vec3::SqrMagnitude(wanted) > 0) {
    engine::Quaternion target = engine::Quat::LookRotation(wanted, body.up());
    body.SetRotation(engine::Quat::Slerp(body.rotation(), target, engine::Mathf::Clamp(2 * engine::Time::fixedDeltaTime(), 0.0f, 1.0f)));
  }
  parts_.Fly(body.forward() * maxSpeed);
}

void StateWormC2::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  collisionTimer.Activate(engine::Random::Value() * checkDelay);
  queried = false;
  avoidance = {0, 0, 0};
  stateIndex = 0;
  targetModule = RandomModule();
  if (ShipModule* module = targetModule.Get()) ship()->target = module->transform();
  dirTimer = Timer();
}

void StateWormC2::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  SmartWorm* worm = Active();
  engine::Transform* player = PlayerShip();
  if (!worm || !player) return;
  engine::Transform* goal = worm->target.Get();
  if (!goal) goal = player;
  // State 0 approaches, 1 seeks a suitable angle around the target, 2 closes in until a raycast
  // hits, 3 clings to the hit point and shoots, and 4 flees until the worm is switched off.
  switch (stateIndex) {
    case 0:
      if (collisionTimer.IsFinished()) {
        Query(checkLayers);
        if (Destroyed(targetModule.Get())) {
          targetModule = RandomModule();
          // goal is replaced along with the target, so the distance test below already measures to
          // the new module.
          if (ShipModule* module = targetModule.Get()) worm->target = goal = module->transform();
        }
        if (engine::Vec3::SqrMagnitude(goal->position() - Position()) < minDistUp * minDistUp) stateIndex = 1;
      }
      result = avoidance * avoidMultiplier;
      if (dirTimer.IsFinished()) CalcDirection();
      result = result + SafeUnit(dir) * targetMultiplier;
      TurnAndFly();
      break;
    case 1: {
      if (collisionTimer.IsFinished()) Query(checkLayers);
      result = avoidance * avoidMultiplier;
      dir = goal->position() - Position();
      engine::Vector3 fromTarget = Position() - goal->position();
      float lengths = engine::Vec3::Magnitude(fromTarget);
      // The angle in degrees between the target's up axis and the line from target to worm: 0 is
      // straight above, 90 level with it. The clamp matters because rounding can push the cosine
      // slightly past 1, where acos returns NaN.
      upAngle = lengths < 1e-7f ? 0 : std::acos(engine::Mathf::Clamp(engine::Vec3::Dot(goal->up(), fromTarget) / lengths, -1.0f, 1.0f)) * 57.29578f;
      // Steers into the band between the two angles. With limits of 20 and 60, a worm at 90 is
      // pushed up and one at 10 is pushed down; inside the band it starts the attack run.
      if (upAngle < minUpAngle)
        result = result - goal->up() * targetMultiplier;
      else if (upAngle > maxUpAngle)
        result = result + goal->up() * targetMultiplier;
      else
        stateIndex = 2;
      result = result + SafeUnit(dir) * targetMultiplier;
      TurnAndFly();
      break;
    }
    case 2:
      if (collisionTimer.IsFinished()) {
        // The attack run queries attackLayers in place of checkLayers, so what it steers clear of
        // can differ from the approach.
        Query(attackLayers);
        if (worm->CheckRaycast()) {
          stateIndex = 3;
          engine::Quaternion inverse = engine::Quat::Inverse(player->rotation());
          // The hit is stored in the player's local frame, 4 units out from the surface, so the
          // worm stays at the same spot on the hull while the ship moves and turns. The normal is
          // reversed so that the worm faces the hull.
          localHit = inverse * (worm->HitPoint() - player->position() + worm->HitNormal() * 4.0f);
          localNormal = inverse * (-worm->HitNormal());
          rRotation = RandomTilt();
          scaredTimer.Activate(scaredDelay);
        }
      }
      result = avoidance * avoidMultiplier + SafeUnit(goal->position() - Position()) * targetMultiplier;
      TurnAndFly();
      break;
    case 3: {
      if (dirTimer.IsFinished()) {
        rRotation = RandomTilt();
        dirTimer.Activate(engine::Random::Range(attackTime / 2, attackTime));
      }
      engine::Vector3 toPoint = player->position() + player->rotation() * localHit - Position();
      // The limit is 8 units, squared. A worm left farther behind stops shooting and goes back to
      // finding its angle.
      if (engine::Vec3::SqrMagnitude(toPoint) > 64) {
        stateIndex = 1;
        worm->IsShooting = false;
      } else {
        worm->IsShooting = true;
      }
      // Beyond 1 unit the worm moves at full speed; closer in, the vector keeps its length, so at
      // half a unit it moves at half speed and settles without overshooting back and forth.
      if (engine::Vec3::SqrMagnitude(toPoint) > 1) toPoint = engine::Vec3::Normalized(toPoint);
      engine::Transform& body = *parts_.transform;
      engine::Vector3 facing = player->rotation() * localNormal;
      if (engine::Vec3::SqrMagnitude(facing) > 1e-10f) {
        // The random tilt is applied on top of the look direction, so the worm's aim wanders over
        // the hull while its position follows localHit.
        engine::Quaternion target = engine::Quat::LookRotation(facing, body.up()) * rRotation;
        body.SetRotation(engine::Quat::Slerp(body.rotation(), target, engine::Mathf::Clamp(2 * engine::Time::fixedDeltaTime(), 0.0f, 1.0f)));
      }
      parts_.Fly(toPoint * maxSpeed);
      if (scaredTimer.IsFinished()) worm->SetScared();
      break;
    }
    default:
      if (collisionTimer.IsFinished()) Query(checkLayers);
      if (dirTimer.IsFinished()) {
        rRotation = RandomTilt();
        dirTimer.Activate(engine::Random::Range(attackTime / 2, attackTime));
      }
      // Both terms are subtracted: the worm heads away from the player and, with a random tilt,
      // against the player's forward direction.
      result = avoidance * avoidMultiplier - (rRotation * player->forward()) * targetMultiplier -
               SafeUnit(player->position() - Position()) * targetMultiplier;
      TurnAndFly();
      if (engine::Vec3::SqrMagnitude(player->position() - Position()) > disableDistance * disableDistance)
        worm->gameObject()->SetActive(false);
      break;
  }
  // Checked after the switch, so fleeing starts with the next update whatever state the worm was
  // in. No branch leads out of state 4; only OnStateEnter starts again at 0.
  if (worm->Scared && stateIndex != 4) {
    stateIndex = 4;
    worm->IsShooting = false;
  }
}

// [SECTION] Registration

void Campaign2Assets::Register() {
  EnemyAssets::Register();
  // Each string is the name its type is registered under, so renaming one must go together with
  // the assets that refer to it.
  engine::AssetRegistry::Register<SmartBehaviour>("SmartBehaviour");
  engine::AssetRegistry::Register<SmartChaseBehaviour>("SmartChaseBehaviour");
  engine::AssetRegistry::Register<StateCruiserC2>("StateCruiserC2");
  engine::AssetRegistry::Register<SmartBehaviour2>("SmartBehaviour2");
  engine::AssetRegistry::Register<StateWormC2>("StateWormC2");
  engine::AssetRegistry::Register<C2FromPlayerShip>("C2FromPlayerShip");
  engine::AssetRegistry::Register<C2ToPlayerShip>("C2ToPlayerShip");
  engine::AssetRegistry::Register<C2RandomForward>("C2RandomForward");
}

}  // namespace spacetd
