// The cubes' behaviour states.
#include "enemies/ZazuBehaviours.h"

#include "enemies/BotLaserWeapons.h"
#include "enemies/ZazuRotation.h"
#include "enemies/ZazuShip.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"

namespace spacetd {

// [SECTION] The loop the boss and the cubes share

void ZazuCycleBehaviour::LoadBox(const engine::JsonReader& reader) {
  LoadBools(reader);
  // Current values serve as fallbacks, so the box sizes set by the constructor survive when a
  // field is left out.
  depthCenter = reader.Float("depthCenter", depthCenter);
  widthDistance = reader.Float("widthDistance", widthDistance);
  heightDistance = reader.Float("heightDistance", heightDistance);
  depthDistance = reader.Float("depthDistance", depthDistance);
  moveTimeMin = reader.Float("moveTimeMin", moveTimeMin);
  moveTimeMax = reader.Float("moveTimeMax", moveTimeMax);
}

// Width and height are centred on 0, depth on depthCenter. The boss defaults give x from -75 to
// 75, y from -15 to 15 and z from 100 to 200. The borders are not recomputed when the sizes change
// later.
void ZazuCycleBehaviour::InitBorders() {
  xMin = -widthDistance / 2;
  xMax = widthDistance / 2;
  yMin = -heightDistance / 2;
  yMax = heightDistance / 2;
  zMin = depthCenter - depthDistance / 2;
  zMax = depthCenter + depthDistance / 2;
}

// The borders steer rather than clamp. With yMax at 15 and the ship at y = 20, drawing the y axis
// gives -1, but drawing another axis leaves y uncorrected until a later cycle.
engine::Vector3 ZazuCycleBehaviour::GetRandomVector() {
  engine::Vector3 step{0, 0, 0};
  const int axis = engine::Random::Range(0, 3);
  const engine::Vector3 at = Position();
  const float value = axis == 0 ? at.x : axis == 1 ? at.y : at.z;
  const float low = axis == 0 ? xMin : axis == 1 ? yMin : zMin;
  const float high = axis == 0 ? xMax : axis == 1 ? yMax : zMax;
  float sign;
  if (value < low) sign = 1;
  else if (value > high) sign = -1;
  else sign = engine::Random::Value() < 0.5f ? -1.0f : 1.0f;
  (axis == 0 ? step.x : axis == 1 ? step.y : step.z) = sign;
  return step;
}

engine::Quaternion ZazuCycleBehaviour::GetRandomRotation() {
  const int axis = engine::Random::Range(0, 3);
  const float turn = (engine::Random::Value() < 0.5f ? -1.0f : 1.0f) * 90.0f;
  if (axis == 0) return engine::Quat::Euler(turn, 0, 0);
  if (axis == 1) return engine::Quat::Euler(0, turn, 0);
  return engine::Quat::Euler(0, 0, turn);
}

void ZazuCycleBehaviour::FirstEntry() {
  if (SpaceShip* own = ship()) {
    if (ZazuRotation* core = own->GetComponentInChildren<ZazuRotation>(true)) {
      zazuRotation = core;
      zazuTransform = core->transform();
      // Turns seconds per turn into the share of a turn per second, so 2 seconds gives 0.5; the
      // test avoids dividing by zero.
      rotationSpeed = core->rotationTime > 0 ? 1 / core->rotationTime : 1;
    }
  }
  InitBorders();
}

void ZazuCycleBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  maxSpeed = ship()->Speed * SpeedFactor();
  // A core in mid-turn finishes its turn first; stage 0 waits for it.
  if (ZazuRotation* core = zazuRotation.Get(); core && core->curFactor == 0) core->SetEnabled(false);
  nextRotation = oldRotation = engine::Quat::Identity;
  force = GetRandomVector() * maxSpeed;
  curFactor = 0;
  stage = 0;
}

// Disabling an idle core still returns false, so the takeover happens on the next update, when the
// core is found disabled. A core in mid-turn is left running until its factor is back at 0.
// Without a core the new turn is planned at once.
bool ZazuCycleBehaviour::TakeOverCore() {
  if (ZazuRotation* core = zazuRotation.Get(); core && core->enabled()) {
    if (core->curFactor == 0) core->SetEnabled(false);
    return false;
  }
  oldRotation = currentRotation = nextRotation;
  // Multiplying on the right makes the quarter turn about the cube's own axes, as its earlier
  // turns left them.
  nextRotation = nextRotation * GetRandomRotation();
  force = GetRandomVector() * maxSpeed;
  curFactor = 0;
  stage = 1;
  return true;
}

// At speed 1 and a step of 0.02 seconds the turn takes about 50 updates. The factor is cut to 1 at
// the end so the cube lands exactly on the target, and the blend is normalized because a linear
// mix of two rotations loses unit length.
bool ZazuCycleBehaviour::Turn() {
  curFactor += rotationSpeed * engine::Time::fixedDeltaTime();
  const bool done = curFactor > 1;
  if (done) curFactor = 1;
  currentRotation = engine::Quat::Normalize(engine::Quat::Lerp(oldRotation, nextRotation, curFactor));
  return done;
}

void ZazuCycleBehaviour::WriteCore() {
  if (engine::Transform* core = zazuTransform.Get()) core->SetRotation(currentRotation);
}

// [SECTION] The boss

void ZazuBossBehaviour::Load(const engine::JsonReader& reader) {
  LoadBox(reader);
  speedFactor = reader.Float("speedFactor", speedFactor);
}

void ZazuBossBehaviour::FirstEntry() {
  ZazuCycleBehaviour::FirstEntry();
  if (SpaceShip* own = ship())
    if (BossLaserWeapon* laser = own->GetComponentInChildren<BossLaserWeapon>(true)) {
      laserWeapon = laser;
      // The firing stage lasts for charge and attack together; the default time stays when there
      // is no laser.
      shootTime = laser->chargeTime + laser->attackTime;
    }
}

// The end of the turn starts both the laser and its timer, and the end of that timer switches the
// laser off and starts the drift. Without a laser the stages and their waits run just the same.
void ZazuBossBehaviour::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  if (!Active()) return;
  BossLaserWeapon* laser = laserWeapon.Get();
  switch (stage) {
    case 0:
      if (!TakeOverCore()) return;
      break;
    case 1:
      if (Turn()) {
        timerShoot.Activate(shootTime);
        if (laser) laser->InitiateLaser();
        stage = 2;
      }
      break;
    case 2:
      if (timerShoot.IsFinished()) {
        if (laser) laser->DisableLaser();
        timer.Activate(engine::Random::Range(moveTimeMin, moveTimeMax));
        stage = 3;
      } else if (laser) {
        laser->Shoot();
      }
      break;
    default:
      if (timer.IsFinished()) stage = 0;
      parts_.Push(force);
      break;
  }
  // Also reached while firing and drifting, so the core is held at its last orientation and not
  // only set during the turn.
  WriteCore();
}

// [SECTION] The ordinary cubes

void ZazuRandomBehaviour::Load(const engine::JsonReader& reader) {
  LoadBox(reader);
  minDelay = reader.Float("minDelay", minDelay);
  maxDelay = reader.Float("maxDelay", maxDelay);
}

// Unlike the boss, a cube drifts straight after its turn and then pauses. One timer serves both
// stages, as each is armed only when the one before it ends. The early return in stage 0 also
// skips shooting while the core is being taken over.
void ZazuRandomBehaviour::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  SpaceShip* own = Active();
  if (!own) return;
  switch (stage) {
    case 0:
      if (!TakeOverCore()) return;
      break;
    case 1:
      if (Turn()) {
        timer.Activate(engine::Random::Range(moveTimeMin, moveTimeMax));
        stage = 2;
      }
      break;
    case 2:
      if (timer.IsFinished()) {
        stage = 3;
        timer.Activate(engine::Random::Range(minDelay, maxDelay));
      }
      parts_.Push(force);
      break;
    default:
      if (timer.IsFinished()) stage = 0;
      break;
  }
  WriteCore();
  own->CheckAndShoot();
}

// [SECTION] Chargers and healers around their boss

void ZazuChargerBehaviour::Load(const engine::JsonReader& reader) {
  forceMultiplier = reader.Float("forceMultiplier", forceMultiplier);
  minDistance = reader.Float("minDistance", minDistance);
  maxDistance = reader.Float("maxDistance", maxDistance);
  minAngleSpeed = reader.Float("minAngleSpeed", minAngleSpeed);
  maxAngleSpeed = reader.Float("maxAngleSpeed", maxAngleSpeed);
  minFlyTime = reader.Float("minFlyTime", minFlyTime);
  maxFlyTime = reader.Float("maxFlyTime", maxFlyTime);
  flyAngle = reader.Float("flyAngle", flyAngle);
}

void ZazuChargerBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!transform.Get()) {
    transform = animator.transform();
    rb = animator.GetComponent<engine::Rigidbody>();
    child = animator.GetComponent<ZazuBossChild>();
  }
  ZazuBossChild* own = child.Get();
  if (!own) return;
  // The boss is the one this child serves now (a pooled child may come back to another).
  ZazuBoss* boss = own->boss.Get();
  bossTransform = boss ? boss->transform() : nullptr;
  bossObj = boss ? boss->gameObject() : nullptr;
  dist = engine::Random::Range(minDistance, maxDistance);
  angleSpeed = engine::Random::Range(minAngleSpeed, maxAngleSpeed);
  flyTimer.Activate(engine::Random::Range(minFlyTime, maxFlyTime));
  const float pitch = engine::Random::Value() * 360;
  const float yaw = engine::Random::Value() * 180;
  vAngles = engine::Vector3(pitch, yaw, 0);
  q = engine::Quat::Euler(vAngles);
  vForward = q * engine::Vector3(0, 0, 1);
  // The child is placed spawnRadius from the boss, while its orbit has radius dist; the pull in
  // OnStateUpdate then draws it from one to the other.
  if (engine::Transform* centre = bossTransform.Get()) transform->SetPosition(centre->position() + vForward * own->spawnRadius);
  angle = engine::Random::Range(0.0f, 360.0f);
  // The angle sets how the turning speed splits between pitch and yaw: 0 is all pitch, 90 all yaw.
  // The total stays angleSpeed degrees per second.
  vAngleSpeed = engine::Vector3(std::cos(angle * engine::Mathf::Deg2Rad), std::sin(angle * engine::Mathf::Deg2Rad), 0) * angleSpeed;
  // From here vForward is no longer a direction but the orbit's arm, which each update rotates by
  // the current angles.
  vForward = engine::Vector3(0, 0, 1) * dist;
}

void ZazuChargerBehaviour::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  ZazuBossChild* own = child.Get();
  if (!own) return;
  engine::GameObject* boss = bossObj.Get();
  // This must come before bossTransform is used below, since the boss may be gone or inactive by
  // now.
  if (!boss || !boss->activeInHierarchy()) {
    own->CustomStop();
    return;
  }
  vAngles = vAngles + vAngleSpeed * engine::Time::fixedDeltaTime();
  q = engine::Quat::Euler(vAngles);
  const engine::Vector3 orbit = bossTransform->position() + q * vForward;
  // The pull works like a spring: 2 units from the orbit point, with a multiplier of 10, gives a
  // force of 20. The child chases the moving point instead of being set on it.
  pos = (orbit - transform->position()) * forceMultiplier;
  if (engine::Rigidbody* body = rb.Get()) body->AddForce(pos);
  if (flyTimer.IsFinished()) {
    // The heading shifts by at most half of flyAngle either way, so 40 allows 20 degrees. The
    // angles already reached are kept, so the path bends without a jump.
    angle += (engine::Random::Value() - 0.5f) * flyAngle;
    vAngleSpeed = engine::Vector3(std::cos(angle * engine::Mathf::Deg2Rad), std::sin(angle * engine::Mathf::Deg2Rad), 0) * angleSpeed;
    flyTimer.Activate(engine::Random::Range(minFlyTime, maxFlyTime));
  }
  own->CustomUpdate();
}

}  // namespace spacetd
