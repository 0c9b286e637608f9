// SimpleBullet and JobBullet.
#include "enemies/SimpleBullet.h"

#include "enemies/BulletManager.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"

namespace spacetd {

// Flies a bullet through a box: each physics step either respawns it at a random point after a ray
// hit, or steers it toward the target picked on enable and wraps it at the faces. The position is
// carried in pos and written to the transform.
engine::Vector3 WrapInBox(engine::Vector3 p, const engine::Vector3& minPos, const engine::Vector3& maxPos) {
  for (int axis = 0; axis < 3; ++axis) {
    if (p[axis] > maxPos[axis]) {
      // The overshoot is dropped: in a box from 0 to 10, 10.3 becomes 0, not 0.3.
      p[axis] = minPos[axis];
    } else if (p[axis] < minPos[axis]) {
      p[axis] = maxPos[axis];
    }
  }
  return p;
}

namespace {
engine::Vector3 PointIn(const engine::Vector3& minPos, const engine::Vector3& maxPos) {
  return {engine::Random::Range(minPos.x, maxPos.x), engine::Random::Range(minPos.y, maxPos.y),
          engine::Random::Range(minPos.z, maxPos.z)};
}
}  // namespace

void SimpleBullet::OnEnable() {
  // A displacement per fixed step, not a velocity: speed 40 with a 0.02 s step gives 0.8 units.
  dirSpeed = transform()->forward() * speed * engine::Time::fixedDeltaTime();
  pos = transform()->position();
  target = PointIn(minPos, maxPos);
}

void SimpleBullet::FixedUpdate() {
  const float dt = engine::Time::fixedDeltaTime();
  engine::Transform& self = *transform();
  if (engine::Physics::Raycast(self.position(), self.forward(), hit, speed * dt, layerMask)) {
    pos = PointIn(minPos, maxPos);
    ++respawns;
    self.SetPositionAndRotation(pos, engine::Random::RotationUniform());
    return;
  }
  // Within about 0.7 units of the target the bullet keeps its last heading, which also keeps a
  // zero direction out of LookRotation.
  if (engine::Vec3::SqrMagnitude(target - pos) >= 0.5f) {
    const engine::Quaternion toward = engine::Quat::LookRotation(target - pos);
    self.SetRotation(engine::Quat::RotateTowards(self.rotation(), toward, 180.0f * dt));
    dirSpeed = self.forward() * speed * dt;
  }
  pos = WrapInBox(pos + dirSpeed, minPos, maxPos);
  self.SetPosition(pos);
}

void JobBullet::Awake() { manager = BulletManager::GetInstance(); }

}  // namespace spacetd
