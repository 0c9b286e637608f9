// ZazuRotation.
#include "enemies/ZazuRotation.h"

#include "platform/engine/Time.h"
#include "platform/math/Random.h"

namespace spacetd {

engine::Quaternion ZazuRotation::RandomQuarterTurn() {
  const int axis = engine::Random::Range(0, 3);
  const float angle = engine::Random::Value() < 0.5f ? -90.0f : 90.0f;
  if (axis == 0) return engine::Quat::Euler(angle, 0, 0);
  if (axis == 1) return engine::Quat::Euler(0, angle, 0);
  return engine::Quat::Euler(0, 0, angle);
}

// The speed is the share of a turn made per second: a rotationTime of 4 gives 0.25. A time of zero
// or less falls back to 1, so there is no division by zero.
void ZazuRotation::Awake() { rotationSpeed = rotationTime > 0 ? 1 / rotationTime : 1; }

void ZazuRotation::OnEnable() {
  transform()->SetLocalRotation(engine::Quat::Identity);
  oldRotation = engine::Quat::Identity;
  waitTime = engine::Time::time() + engine::Random::Range(minRotDelay, maxRotDelay);
  nextRotation = RandomQuarterTurn();
  curFactor = 0;
}

void ZazuRotation::FixedUpdate() {
  if (engine::Time::time() < waitTime) return;
  curFactor += rotationSpeed * engine::Time::fixedDeltaTime();
  if (curFactor < 1) {
    transform()->SetLocalRotation(engine::Quat::Lerp(oldRotation, nextRotation, curFactor));
    return;
  }
  curFactor = 0;
  waitTime = engine::Time::time() + engine::Random::Range(minRotDelay, maxRotDelay);
  // The finished target becomes the next start before a new target replaces it. The pose is set to
  // it outright, since the last step can carry the factor past 1.
  oldRotation = nextRotation;
  transform()->SetLocalRotation(nextRotation);
  // Multiplying on the right turns about the core's own axes as they now lie.
  nextRotation = nextRotation * RandomQuarterTurn();
}

}  // namespace spacetd
