// ZMultiRocket and SwarmRockets.
#include "core/ZMultiRocket.h"

#include "platform/engine/Time.h"
#include "platform/math/Random.h"

namespace spacetd {

void ZMultiRocket::Hitted(engine::Collider* collider) {
  // The base handles the rocket's own hit first; the loop then bursts each small rocket that still
  // exists at its own position.
  ZRocket::Hitted(collider);
  for (const auto& part : rockets)
    if (engine::Transform* rocket = part.Get()) ZBoozinga::ActivateSmall(smallExplosion, rocket->position(), size, size);
}

void SwarmRockets::Awake() {
  defaultPoints.clear();
  // A missing part still gets a zero entry, so one index fits rockets, points and defaultPoints
  // alike.
  for (const auto& part : rockets) defaultPoints.push_back(part ? part->localPosition() : engine::Vector3(0, 0, 0));
  points.assign(rockets.size(), engine::Vector3(0, 0, 0));
}

void SwarmRockets::OnEnable() {
  for (size_t i = 0; i < rockets.size() && i < defaultPoints.size(); ++i) {
    points[i] = defaultPoints[i];
    if (engine::Transform* part = rockets[i].Get()) part->SetLocalPosition(defaultPoints[i]);
    StartRoutine(Wander(i));
  }
}

engine::Routine SwarmRockets::Wander(size_t index) {
  for (;;) {
    // The point is a local position around the parent's origin, not around the part's default
    // place.
    points[index] = engine::Random::InsideUnitSphere() * radius;
    co_await engine::Wait::Seconds(engine::Random::Range(minDelay, maxDelay));
  }
}

void SwarmRockets::FixedUpdate() {
  // This is the share of the remaining gap closed per step: speed 1 at a 0.02 s step closes 2
  // percent, so parts ease toward their points.
  delta = engine::Time::fixedDeltaTime() * speed;
  for (size_t i = 0; i < rockets.size() && i < points.size(); ++i)
    if (engine::Transform* part = rockets[i].Get())
      part->SetLocalPosition(engine::Vec3::Lerp(part->localPosition(), points[i], delta));
}

}  // namespace spacetd
