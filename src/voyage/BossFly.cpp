// AuroraBossFly, SimpleSlide.
#include "voyage/BossFly.h"

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "voyage/BossShip.h"
#include "voyage/NetShipV2.h"

namespace spacetd {

// [SECTION] Flight

void AuroraBossFly::Awake() { ship = GetComponent<AuroraBossShip>(); }

// A boss without a NetShipV2 belongs to a local run and is flown here. Otherwise only the master
// flies it, so that two peers never move the same ship.
bool AuroraBossFly::RunsHere() const {
  const NetShipV2* net = GetComponent<NetShipV2>();
  return !net || net->IsMaster;
}

// doFloating is set again because a roll interrupted halfway leaves it false.
void AuroraBossFly::OnEnable() {
  rolls = 0;
  doFloating = true;
  if (RunsHere()) StartRoutine(RollRoutine());
}

// The drift and the roll are reset first because the riding point hangs below both transforms and
// its position depends on them. With an unrotated boss and a riding point at (30, 10, 0), angle 0
// returns that offset and angle 180 returns (-30, -10, 0). Without a riding point the offset is
// zero.
engine::Vector3 AuroraBossFly::GetLocalPosition() {
  if (engine::Transform* drift = forwardTransform.Get()) drift->SetLocalPosition({0, 0, 0});
  forwardTarget = engine::Vector3(0, 0, 0);
  forwardTimer = Timer();
  isRight = engine::Random::Value() < 0.5f;
  currentZAngle = isRight ? 0.0f : 180.0f;
  if (engine::Transform* roll = rotateTransform.Get()) roll->SetLocalRotation(engine::Quat::Euler(0, 0, currentZAngle));
  floatTarget = engine::Vector3(0, 0, 0);
  engine::Transform* riding = playerTarget.Get();
  return riding ? riding->position() - transform()->position() : engine::Vector3(0, 0, 0);
}

void AuroraBossFly::FixedUpdate() {
  if (!RunsHere()) return;
  float dt = engine::Time::fixedDeltaTime();
  transform()->SetPosition(transform()->position() + transform()->forward() * (bossSpeed * dt));
  if (engine::Transform* drift = forwardTransform.Get()) {
    if (forwardTimer.IsFinished()) {
      forwardTarget = engine::Vector3(0, 0, 1) * engine::Random::Range(-distanceForward, distanceForward);
      forwardTimer.Activate(engine::Random::Range(minForwardTime, maxForwardTime));
    }
    engine::Vector3 delta = forwardTarget - drift->localPosition();
    float length = engine::Vec3::Magnitude(delta);
    // Beyond forwardSpeed units the drift moves at that speed; closer in, its speed equals the
    // distance left, so it eases to a stop. At the defaults it covers at most 25 units in 5 s, so
    // a far target is often replaced before it is reached.
    if (length > forwardSpeed) delta = delta * (forwardSpeed / length);
    drift->SetLocalPosition(drift->localPosition() + delta * dt);
  }
  engine::Transform* floating = floatingTransform.Get();
  if (doFloating && floating) {
    engine::Vector3 dir = floatTarget - floating->localPosition();
    // The easing never quite arrives, so a target counts as reached within about 0.32 units (the
    // root of 0.1).
    if (engine::Vec3::SqrMagnitude(dir) < 0.1f) {
      floatTarget = engine::Random::InsideUnitSphere() * maxRange;
    } else {
      float length = engine::Vec3::Magnitude(dir);
      if (length > floatSpeed) dir = dir * (floatSpeed / length);
      floating->SetLocalPosition(floating->localPosition() + dir * dt);
    }
  }
}

// Floating pauses for the length of the roll. At 30 degrees a second, half a turn takes about 6 s;
// angleSpeed must be positive.
engine::Routine AuroraBossFly::Roll() {
  doFloating = false;
  float direction = engine::Random::Value() < 0.5f ? -1.0f : 1.0f;
  float goal = currentZAngle + 180 * direction;
  while (std::fabs(goal - currentZAngle) > 0) {
    float step = angleSpeed * engine::Time::fixedDeltaTime();
    // The last step lands exactly on the goal, which the loop's comparison with zero relies on.
    currentZAngle = std::fabs(goal - currentZAngle) <= step ? goal : currentZAngle + step * direction;
    if (engine::Transform* roll = rotateTransform.Get()) roll->SetLocalRotation(engine::Quat::Euler(0, 0, currentZAngle));
    co_await engine::Wait::NextFixed();
  }
  currentZAngle = engine::Mathf::NormalizeAngle360(currentZAngle);
  isRight = currentZAngle < 90 || currentZAngle > 270;
  ++rolls;
  doFloating = true;
}

// The next wait starts after a roll has ended, so rolls never overlap. At a tenth of its health or
// less the boss no longer rolls, and a missing ship counts as zero health.
engine::Routine AuroraBossFly::RollRoutine() {
  for (;;) {
    co_await engine::Wait::Seconds(engine::Random::Range(minRotateTime, maxRotateTime));
    AuroraBossShip* boss = ship.Get();
    float factor = boss && boss->MaxHealth() > 0 ? boss->CurrentHealth() / boss->MaxHealth() : 0;
    if (engine::Random::Value() < chanceToRotate && factor > 0.1f) co_await Roll();
  }
}

// [SECTION] Glide

void SimpleSlide::Init(engine::Transform* boss, engine::Transform* riding) {
  bossTransform = boss;
  target = riding;
  if (enabled()) SetEnabled(false);
  SetEnabled(true);
}

void SimpleSlide::OnEnable() {
  engine::Transform* riding = target.Get();
  engine::Transform* boss = bossTransform.Get();
  if (!riding || !boss) return;
  transform()->SetPositionAndRotation(riding->position(), boss->rotation());
  lastTarget = riding->position();
}

void SimpleSlide::FixedUpdate() {
  engine::Transform* riding = target.Get();
  engine::Transform* boss = bossTransform.Get();
  if (!riding || !boss) return;
  float dt = engine::Time::fixedDeltaTime();
  engine::Vector3 move = riding->position() - lastTarget;
  // A riding point that did not move gives no direction to look along, so the boss's rotation
  // stands in.
  engine::Quaternion heading = engine::Vec3::SqrMagnitude(move) > 0 ? engine::Quat::LookRotation(move, boss->up()) : boss->rotation();
  engine::Quaternion wanted = engine::Quat::Slerp(heading, boss->rotation(), bossFactor);
  transform()->SetRotation(engine::Quat::Slerp(transform()->rotation(), wanted, dt));
  // Each step closes a fraction dt of the gap: 10 units away at 0.02 s, the ship moves 0.2. Behind
  // a point flying at a steady 20 units a second it settles about 20 units back.
  transform()->SetPosition(engine::Vec3::Lerp(transform()->position(), riding->position(), dt));
  lastTarget = riding->position();
}

}  // namespace spacetd
