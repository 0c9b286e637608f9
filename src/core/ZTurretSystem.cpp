// ZTurretSystem.
#include "core/ZTurretSystem.h"

#include <algorithm>
#include <cmath>

#include "core/SmartCamera.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"

namespace spacetd {

namespace {
// Turns `part` toward `wanted` by at most `degreesPerSecond` of this fixed step, taking the
// wanted rotation outright once it is within reach.
void TurnToward(engine::Transform& part, const engine::Quaternion& wanted, float degreesPerSecond) {
  engine::Quaternion current = part.localRotation();
  float angle = engine::Quat::Angle(current, wanted);
  // Besides saving work, this keeps the division by the angle below away from zero.
  if (angle == 0) {
    part.SetLocalRotation(wanted);
    return;
  }
  float step = degreesPerSecond * engine::Time::fixedDeltaTime();
  // A turn of 90 degrees at 60 degrees per second and a 0.02 s step covers 1.2 degrees, a share of
  // about 0.013. The cap at 1 prevents overshooting.
  part.SetLocalRotation(engine::Quat::Slerp(current, wanted, std::min(1.0f, step / angle)));
}
}  // namespace

// [SECTION] Set-up

void ZTurretSystem::init() {
  weapon_ = GetComponent<ZWeapon>();
  if (!weapon_) weapon_ = GetComponentInChildren<ZWeapon>(true);
  // The range tests use this cached square, so a later change of maxAttackDist needs another
  // init(); the same holds for the shot speed below.
  sqrAttackDist_ = maxAttackDist * maxAttackDist;
  ZWeapon* gun = weapon_.Get();
  // A beam reaches its target at once: nothing to lead.
  if (predictPosition && gun && gun->GetWeaponType() != EWeaponType::Laser) {
    predict_ = true;
    speed_ = gun->GetVelocity();
  }
  // The running check keeps a repeated init() from starting a second search loop beside the first.
  if (track == TTrack::autoTrack && autoSearchTargets && !IsRunning(search_)) StartSearch();
}

void ZTurretSystem::OnDestroy() { StopRoutine(search_); }

// The tracking methods dereference these four without checks of their own, so FixedUpdate and
// TrackJoystick ask here first.
bool ZTurretSystem::HasParts() const {
  return dummyBase && dummyBaseModel && dummyBarrel && dummyBarrelModel;
}

// [SECTION] The fixed step

void ZTurretSystem::FixedUpdate() {
  if (!HasParts()) return;
  switch (track) {
    case TTrack::camera:
      if (SmartCamera::UseThirdView) TrackCamera();
      break;
    case TTrack::net:
      // Outside the third view the player's own turret is left alone here; other turrets follow
      // TargetVector in either view.
      if (SmartCamera::UseThirdView || SmartCamera::PlayerTurretSystem.Get() != this) TrackNet();
      break;
    case TTrack::off:
      break;
    case TTrack::target:
    case TTrack::autoTrack:
      TargetStep();
      break;
  }
}

// Expects a pitch from 0 to 360, where values above 180 stand for negative angles. With a limit of
// 60, 75 becomes 60, 290 becomes 300 and 330 stays. It only ever clears inSight, so callers set
// that to true beforehand.
void ZTurretSystem::LimitPitch(float& pitch) {
  if (pitch <= 180 && pitch > maxRotAngleX) {
    pitch = maxRotAngleX;
    inSight = false;
  } else if (pitch > 180 && pitch < 360 - maxRotAngleX) {
    pitch = 360 - maxRotAngleX;
    inSight = false;
  }
}

// Computes the wanted pose without moving anything: qHead_ holds the yaw alone and qBarrel_ the
// limited pitch alone. TurnHead and TurnBarrel then move the models toward them at their own
// speeds, so AimAt has to run first in a step.
void ZTurretSystem::AimAt(const engine::Vector3& point, float& pitch, float& yaw) {
  const engine::Transform& base = *dummyBase;
  const engine::Transform& barrel = *dummyBarrel;
  // The look direction is found in world space from the barrel's position, then brought into the
  // base's space, with the barrel's own local rotation taken out.
  engine::Quaternion qTarget = engine::Quat::Inverse(base.rotation()) *
                               engine::Quat::LookRotation(point - barrel.position(), base.up()) *
                               engine::Quat::Inverse(barrel.localRotation());
  engine::Vector3 euler = engine::Quat::EulerAngles(qTarget);
  pitch = euler.x;
  yaw = euler.y;
  qHead_ = engine::Quat::AngleAxis(yaw, engine::Vec3::Up);
  inSight = true;
  LimitPitch(pitch);
  qBarrel_ = engine::Quat::AngleAxis(pitch, engine::Vec3::Right);
}

void ZTurretSystem::TurnHead() { TurnToward(*dummyBaseModel, qHead_, maxAngSpeedY); }
void ZTurretSystem::TurnBarrel() { TurnToward(*dummyBarrelModel, qBarrel_, maxAngSpeedX); }

// Camera and net tracking never check the yaw arc; they keep the pose joystick steering starts from.
void ZTurretSystem::TrackCamera() {
  float pitch, yaw;
  AimAt(SmartCamera::CameraTarget, pitch, yaw);
  TurnHead();
  TurnBarrel();
  turretAngles = engine::Vector2(pitch, yaw);
}

void ZTurretSystem::TrackNet() {
  float pitch, yaw;
  AimAt(TargetVector, pitch, yaw);
  TurnHead();
  TurnBarrel();
  turretAngles = engine::Vector2(pitch, yaw);
}

// Runs one step of the target modes: without a target it idles, otherwise it aims, turns, decides
// whether to fire and tells the gun. Paths that drop the target return or end early; the next step
// then takes the branch without a target, which does the clean-up.
void ZTurretSystem::TargetStep() {
  engine::GameObject* held = target.Get();
  if (!held) {
    // This part runs once, on the step after the target is lost: it silences the gun, makes sure a
    // search is running and draws the first idle pose.
    if (turretStatus != TTurretStatus::idle) {
      turretStatus = TTurretStatus::idle;
      canShot_ = false;
      if (ZWeapon* gun = weapon_.Get()) gun->Shoot(false);
      if (track == TTrack::autoTrack && autoSearchTargets && !IsRunning(search_)) StartSearch();
      if (idleRotation.isActive) DrawIdleAngles();
    } else if (idleRotation.isActive && engine::Time::time() >= idleTime_) {
      // Goals equal to the current angles leave nothing to sweep, so a new pose is drawn instead.
      if (angleY_ == angleDefY_ && angleX_ == angleDefX_)
        DrawIdleAngles();
      else
        IdleSweep();
    }
    return;
  }
  if (!held->activeInHierarchy()) {
    target = nullptr;
    return;
  }
  engine::Vector3 point = predict_ ? PredictPosition(*held) : held->transform().position();
  float pitch, yaw;
  AimAt(point, pitch, yaw);
  if (maxRotAngleY == 180 || engine::Quat::Angle(dummyBaseModel->localRotation(), qHead_) <= maxRotAngleY)
    TurnHead();
  else
    inSight = false;
  TurnBarrel();
  // Giving up a target outside the arcs frees the search to pick another. A turret in target mode
  // keeps its target and goes on trying.
  if (track == TTrack::autoTrack && !inSight) {
    target = nullptr;
    return;
  }
  engine::Vector3 toPoint = point - dummyBarrel->position();
  // The angle is taken from the barrel model's present direction, not the wanted one, so the gun
  // holds fire until the model has really turned.
  float offAxis = engine::Vec3::Angle(toPoint, dummyBarrelModel->forward());
  canShot_ = false;
  // The range is measured to the aim point, which with prediction is the lead point and not the
  // target's own position.
  if (engine::Vec3::SqrMagnitude(toPoint) <= sqrAttackDist_) {
    canShot_ = offAxis < kFireConeDegrees;
    // In target mode an out-of-range target is kept and the status is left unchanged; only the
    // firing stops.
    turretStatus = canShot_ ? TTurretStatus::shoot : TTurretStatus::aim;
  } else if (track == TTrack::autoTrack) {
    target = nullptr;
  }
  if (ZWeapon* gun = weapon_.Get()) gun->Shoot(canShot_);
}

// [SECTION] Joystick

void ZTurretSystem::TrackJoystick(const engine::Vector2& axes) {
  if (!HasParts()) return;
  float step = engine::Time::fixedDeltaTime();
  inSight = true;
  turretAngles.y += axes.x * maxAngSpeedY * step;
  // Adding 360 before the remainder keeps the pitch in the range LimitPitch expects: 1 less a step
  // of 3 gives 358, not -2.
  float pitch = std::fmod(turretAngles.x - axes.y * maxAngSpeedX * step + 360.0f, 360.0f);
  LimitPitch(pitch);
  turretAngles.x = pitch;
  // The models are set outright, because the step above has already applied the speed limits.
  dummyBaseModel->SetLocalRotation(engine::Quat::AngleAxis(turretAngles.y, engine::Vec3::Up));
  dummyBarrelModel->SetLocalRotation(engine::Quat::AngleAxis(turretAngles.x, engine::Vec3::Right));
}

// [SECTION] Arcs and leads

bool ZTurretSystem::CanAimTarget(const engine::Vector3& point) const {
  if (!dummyBase || !dummyBarrel) return false;
  engine::Vector3 local = dummyBase->InverseTransformPoint(point);
  // Dropping the height leaves the pure yaw offset: a local point (5, 3, 5) is 45 degrees off, as
  // is (-5, 3, 5), since the angle has no sign.
  float yawOff = engine::Vec3::Angle(engine::Vec3::Forward, engine::Vec3::Normalized({local.x, 0, local.z}));
  engine::Vector3 barrelLocal = dummyBarrel->InverseTransformPoint(point);
  float pitchOff = engine::Vec3::Angle(engine::Vec3::Forward, engine::Vec3::Normalized({0, barrelLocal.y, barrelLocal.z}));
  return yawOff <= maxRotAngleY && pitchOff <= maxRotAngleX;
}

engine::Vector3 ZTurretSystem::PredictPosition(const engine::GameObject& targetObject) const {
  engine::Vector3 shooter = dummyBarrelModel ? dummyBarrelModel->position() : transform()->position();
  engine::Vector3 position = targetObject.transform().position();
  const auto* body = targetObject.GetComponent<engine::Rigidbody>();
  // A target without a rigidbody counts as standing still.
  engine::Vector3 velocity = body ? body->velocity : engine::Vector3(0, 0, 0);
  engine::Vector3 toTarget = position - shooter;
  float distance = engine::Vec3::Magnitude(toTarget);
  engine::Vector3 direction = distance > 0.00001f ? toTarget / distance : engine::Vector3(0, 0, 0);
  // The target's velocity less the shot speed along the line of sight: the game's tuning
  // rests on this lead rule.
  engine::Vector3 relative = velocity - direction * speed_;
  // For a still target 100 ahead and a shot speed of 50, relative is 50 back toward the shooter,
  // so a = 0, b = -10000, c = 10000 and t = 1. The result lies 50 ahead, on the same line of
  // sight.
  float t = FirstOrderInterceptTime(speed_, toTarget, relative);
  return position + t * relative;
}

engine::Vector3 ZTurretSystem::FirstOrderIntercept(const engine::Vector3& shooterPosition,
                                                   const engine::Vector3& shooterVelocity, float shotSpeed,
                                                   const engine::Vector3& targetPosition,
                                                   const engine::Vector3& targetVelocity) {
  // Working with the velocity relative to the shooter lets the shooter be treated as standing
  // still.
  engine::Vector3 relative = targetVelocity - shooterVelocity;
  float t = FirstOrderInterceptTime(shotSpeed, targetPosition - shooterPosition, relative);
  return targetPosition + t * relative;
}

// Solves |p + w * t| = shotSpeed * t, squared into a * t^2 + b * t + c = 0, for the earliest t
// that is not negative. With p 100 ahead, w 30 sideways and shot speed 50: a = -1600, b = 0, c =
// 10000, the roots are -2.5 and 2.5, and t is 2.5. In that time the target moves 75 and the shot
// flies 125. A result of 0 means no lead.
float ZTurretSystem::FirstOrderInterceptTime(float shotSpeed, const engine::Vector3& p, const engine::Vector3& w) {
  float w2 = engine::Vec3::SqrMagnitude(w);
  if (w2 < 0.001f) return 0;
  float a = w2 - shotSpeed * shotSpeed;
  float b = 2.0f * engine::Vec3::Dot(p, w);
  float c = engine::Vec3::SqrMagnitude(p);
  // Near a = 0 the quadratic formula would divide by almost nothing, so the linear rest b * t + c
  // = 0 is solved instead.
  if (std::fabs(a) < 0.001f) {
    // Moving across the line of sight (b = 0) at about the shot speed there is no meeting time
    // to divide out: aim at the present position.
    if (b >= 0) return 0;
    float t = c / -b;
    // A tiny b can push the quotient to infinity, which would spoil the aim point.
    return std::isfinite(t) ? std::max(t, 0.0f) : 0.0f;
  }
  float q = b * b - 4.0f * a * c;
  if (q > 0) {
    float root = std::sqrt(q);
    float t1 = (-b + root) / (2.0f * a);
    float t2 = (-b - root) / (2.0f * a);
    if (t1 > 0 && t2 > 0) return std::min(t1, t2);
    if (t1 > 0) return t1;
    return std::max(t2, 0.0f);
  }
  // No real root means the shot cannot catch the target, so the aim stays on its present position.
  if (q < 0) return 0;
  return std::max(-b / (2.0f * a), 0.0f);
}

float ZTurretSystem::WrapAngle(float a) {
  a = std::fmod(a, 360.0f);
  return a > 180 ? a - 360 : a;
}

// Brings a signed angle into the 0 to 360 form used for the idle goals: -30 becomes 330, while 30
// stays.
float ZTurretSystem::UnwrapAngle(float a) { return a >= 0 ? a : 360 - std::fmod(-a, 360.0f); }

// [SECTION] Target search

void ZTurretSystem::StartSearch() {
  if (gameObject()->activeInHierarchy()) search_ = StartRoutine(Search());
}

engine::Routine ZTurretSystem::Search() {
  // The random first wait spreads the physics queries of turrets that were set up together.
  co_await engine::Wait::Seconds(engine::Random::Value() * autoFindInterval);
  for (;;) {
    // The loop stays alive while a target is held and checks once per frame; after a loss it waits
    // a full interval before searching.
    if (target) {
      co_await engine::Wait::NextFrame();
      continue;
    }
    co_await engine::Wait::Seconds(autoFindInterval);
    FindTarget();
  }
}

void ZTurretSystem::FindTarget() {
  if (!dummyBase) return;
  engine::Vector3 centre = dummyBase->position();
  std::vector<engine::Collider*> candidates;
  for (engine::Collider* c : engine::Physics::OverlapSphere(centre, maxAttackDist, kTargetLayerMask,
                                                            engine::QueryTriggerInteraction::Ignore)) {
    bool tagged = std::find(targetTags.begin(), targetTags.end(), c->tag()) != targetTags.end();
    if (tagged && CanAimTarget(c->transform()->position())) candidates.push_back(c);
  }
  if (candidates.empty()) return;
  engine::Collider* chosen = nullptr;
  if (searchMode == TTurretSearch::Random) {
    chosen = candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
  } else {
    // Starting from the squared range drops colliders that reach into the sphere while their
    // position lies outside it, so chosen may stay null. Random mode has no such test.
    float best = sqrAttackDist_;
    for (engine::Collider* c : candidates) {
      float d2 = engine::Vec3::SqrMagnitude(c->transform()->position() - centre);
      if (d2 <= best) {
        best = d2;
        chosen = c;
      }
    }
  }
  if (!chosen) return;
  // Leaving the idle status matters: TargetStep stops the gun and goes idle on a lost target only
  // if the status was not idle.
  turretStatus = TTurretStatus::aim;
  target = chosen->gameObject();
}

// [SECTION] Idle look-around

int ZTurretSystem::SweepDirection(float goal, float current, float limit, bool yaw) const {
  float r = std::fmod(goal - current + 360.0f, 360.0f);
  int direction = r < 180 ? 1 : -1;
  // The shorter way round must not pass behind the limits.
  if (yaw && limit >= 180) return direction;
  // With a limit of 120, going from 110 to 250 is 140 degrees upward but passes behind at 180, so
  // the sweep runs downward through 0 instead. The next line is the mirrored case.
  if (r < 180 && goal >= 360 - limit && current <= limit) return -direction;
  if (r >= 180 && current >= 360 - limit && goal <= limit) return -direction;
  return direction;
}

void ZTurretSystem::DrawIdleAngles() {
  idleTime_ = engine::Time::time() + engine::Random::Range(idleRotation.minIdleDelay, idleRotation.maxIdleDelay);
  angleY_ = UnwrapAngle(engine::Random::Range(-maxRotAngleY, maxRotAngleY));
  // The pitch goal stays one degree inside the limits.
  angleX_ = UnwrapAngle(engine::Random::Range(1 - maxRotAngleX, maxRotAngleX - 1));
  // The sweep starts from the models' real pose, so taking up idling after tracking causes no
  // jump.
  angleDefY_ = dummyBaseModel->localEulerAngles().y;
  angleDefX_ = dummyBarrelModel->localEulerAngles().x;
  angleRY_ = SweepDirection(angleY_, angleDefY_, maxRotAngleY, true);
  angleRX_ = SweepDirection(angleX_, angleDefX_, maxRotAngleX, false);
}

void ZTurretSystem::IdleSweep() {
  float dt = engine::Time::fixedDeltaTime();
  auto sweep = [](float goal, float& current, int& direction, float step) {
    // The gap is measured upward only. A downward sweep therefore passes the goal by at most one
    // step and then snaps to it: with goal 100 and step 2, 101 leaves a gap of 359, then 99 leaves
    // 1 and becomes 100.
    if (std::fabs(std::fmod(goal - current + 360.0f, 360.0f)) <= step) {
      current = goal;
      direction = 0;
    } else {
      current += step * static_cast<float>(direction);
    }
  };
  if (angleRY_ != 0) {
    sweep(angleY_, angleDefY_, angleRY_, dt * maxAngSpeedY);
    dummyBaseModel->SetLocalRotation(engine::Quat::AngleAxis(angleDefY_, engine::Vec3::Up));
  }
  if (angleRX_ != 0) {
    sweep(angleX_, angleDefX_, angleRX_, dt * maxAngSpeedX);
    dummyBarrelModel->SetLocalRotation(engine::Quat::AngleAxis(angleDefX_, engine::Vec3::Right));
  }
  // A direction of 0 marks an axis as finished. Once both are, the new draw also sets the pause
  // that TargetStep waits out before the next sweep.
  if (angleRY_ == 0 && angleRX_ == 0) DrawIdleAngles();
}

}  // namespace spacetd
