// TestTurret.
#include "core/TestTurret.h"

namespace spacetd {

// Works out the look rotation in the slot's space, then splits it: yaw turns the head and the
// clamped pitch tilts the barrel.
void TestTurret::Update() {
  if (!target || !slot || !head || !barrel) return;
  engine::Quaternion look = engine::Quat::LookRotation(target->position() - head->position(), slot->up());
  engine::Vector3 angles = engine::Quat::EulerAngles(engine::Quat::Inverse(slot->rotation()) * look);
  head->SetLocalRotation(engine::Quat::Euler(0, angles.y, 0));
  float pitch = angles.x;
  // Pitch up to 180 points down, above it up. With the default limits 25 becomes 10, and 270
  // becomes 280 (360 - 80).
  if (pitch <= 180)
    pitch = engine::Mathf::Min(pitch, maxDownAngle);
  else
    pitch = engine::Mathf::Max(pitch, 360 - maxUpAngle);
  vertAngle = pitch;
  barrel->SetLocalRotation(engine::Quat::Euler(pitch, 0, 0));
}

}  // namespace spacetd
