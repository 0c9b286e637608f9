// SmartAvoider.
#include "campaign2/SmartAvoider.h"

#include <cmath>

#include "campaign2/Campaign2.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace spacetd {

// Steers and moves the ship in fixed steps while a battle is on. FixedUpdate calls Step, which
// refreshes the obstacle list on a timer, turns the obstacles into a push, bends the course by it
// and moves the ship along its nose. The working rates locSpeed and locAngular start from speed
// and angularSpeed, and a defeat fades them to zero through SmoothStop. A round start runs
// OnEnable again to put them back.
void SmartAvoider::Awake() {
  rb_ = GetComponent<engine::Rigidbody>();
  Campaign2::OnEnd.Subscribe([this](EEndType type) { OnEnd(type); }, this);
  Campaign2::OnStart.Subscribe([this] { OnEnable(); }, this);
}

void SmartAvoider::OnDestroy() {
  Campaign2::OnEnd.UnsubscribeOwner(this);
  Campaign2::OnStart.UnsubscribeOwner(this);
}

void SmartAvoider::OnEnable() {
  // Ends a SmoothStop left from a lost round, which would otherwise keep pulling the restored
  // rates down.
  StopAllRoutines();
  locSpeed = speed;
  locAngular = angularSpeed;
  stopped = false;
}

void SmartAvoider::OnEnd(EEndType endType) {
  if (endType == EEndType::Defeat && isActiveAndEnabled()) StartRoutine(SmoothStop());
}

engine::Routine SmartAvoider::SmoothStop() {
  Timer timer;
  timer.Activate(2);
  while (timer.IsActive()) {
    // The rates fall evenly with time: after 0.5 of the 2 seconds, a speed of 10 has dropped to
    // 7.5 and a turn rate of 30 to 22.5.
    float left = 1 - timer.Progress();
    locSpeed = speed * left;
    locAngular = angularSpeed * left;
    co_await engine::Wait::NextFixed();
  }
  locSpeed = locAngular = 0;
  stopped = true;
}

void SmartAvoider::CheckCollisions() {
  // Between two checks CalcAvoidance reuses this list but reads the obstacles' present positions.
  checkTimer.Activate(checkDelay);
  arrayObstacles = engine::Physics::OverlapSphere(transform()->position(), distance, layerMask);
}

engine::Vector3 SmartAvoider::CalcAvoidance() {
  // Leaves before the average below, which would divide by zero.
  if (arrayObstacles.empty()) return {0, 0, 0};
  float sqrDist = distance * distance;
  engine::Vector3 sum(0, 0, 0);
  engine::Vector3 here = transform()->position();
  for (engine::Collider* collider : arrayObstacles) {
    if (rb_ && collider->attachedRigidbody() == rb_.Get()) continue;
    engine::Vector3 d = here - collider->transform()->position();
    float length = engine::Vec3::Magnitude(d);
    engine::Vector3 unit = length <= 1e-5f ? engine::Vector3(0, 0, 0) : d / length;
    // The push weakens with the square of the distance: with a sensing distance of 100, an
    // obstacle 50 away counts (10000 - 2500) / 10000 = 0.75. One at the ship's own position has no
    // direction and adds nothing.
    sum = sum + unit * ((sqrDist - length * length) / sqrDist);
  }
  avoidance = sum / static_cast<float>(arrayObstacles.size());
  return avoidance;
}

void SmartAvoider::Step(float dt) {
  // The first step takes over the ship's placed rotation, so it does not swing round from the
  // identity.
  if (!rotationSet_) {
    desiredRotation = transform()->rotation();
    rotationSet_ = true;
  }
  if (checkTimer.IsFinished()) CheckCollisions();
  engine::Vector3 a = CalcAvoidance();
  // The base course is the world's +Z, not the ship's nose, so the ship returns to it once the way
  // is clear. A push of (0.5, 0, 0) at factor 1.2 gives (0.6, 0, 1), about 31 degrees off course.
  engine::Vector3 sum = a * avoidFactor + engine::Vector3(0, 0, 1);
  float length = engine::Vec3::Magnitude(sum);
  engine::Vector3 dir = length <= 1e-5f ? engine::Vector3(0, 0, 0) : sum / length;
  engine::Vector3 forward = transform()->forward();
  float lengths = engine::Vec3::Magnitude(forward) * engine::Vec3::Magnitude(dir);
  // Rounding can carry the cosine just past 1, where acos has no result, hence the clamp.
  float angle = lengths < 1e-15f ? 0 : std::acos(std::fmax(-1.0f, std::fmin(1.0f, engine::Vec3::Dot(forward, dir) / lengths))) * 57.29578f;
  float factor = rotationCurve ? rotationCurve(angle) : 1;
  if (engine::Vec3::SqrMagnitude(dir) > 0) {
    engine::Quaternion target = engine::Quat::LookRotation(dir, engine::Vec3::Up);
    // At 30 degrees per second, a step of 0.02 s and a curve factor of 0.65 (an error of 15
    // degrees), the wanted rotation turns at most 0.39 degrees.
    desiredRotation = engine::Quat::RotateTowards(desiredRotation, target, locAngular * dt * factor);
  }
  // The ship follows the wanted rotation with a lag, closing about 2 percent of the gap in a 0.02
  // s step. Moving comes after turning, so the step uses the new heading.
  transform()->SetRotation(engine::Quat::Normalize(engine::Quat::Lerp(transform()->rotation(), desiredRotation, dt)));
  transform()->SetPosition(transform()->position() + transform()->forward() * (locSpeed * dt));
  // The body keeps the motion as its velocity (it does not integrate it), so that enemy guns
  // can lead the ship.
  if (engine::Rigidbody* body = rb_.Get()) body->velocity = transform()->forward() * locSpeed;
}

void SmartAvoider::OnDisable() {
  if (engine::Rigidbody* body = rb_.Get()) body->velocity = engine::Vector3(0, 0, 0);
}

void SmartAvoider::FixedUpdate() {
  Campaign2* campaign = Campaign2::Instance();
  if (!campaign || campaign->Mode != ECampaignMode::Battle) {
    // The transform stands still outside battle, so a leftover velocity would make guns lead a
    // ship that is not moving.
    if (engine::Rigidbody* body = rb_.Get()) body->velocity = engine::Vector3(0, 0, 0);
    return;
  }
  Step(engine::Time::fixedDeltaTime());
}

}  // namespace spacetd
