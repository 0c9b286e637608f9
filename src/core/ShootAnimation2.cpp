// ShootAnimation2.
#include "core/ShootAnimation2.h"

#include "core/ZWeapon.h"
#include "platform/engine/Time.h"

namespace spacetd {

// Swings pairs of flaps when the parent weapon fires, with one routine per pair. The first left
// and first right part supply the rest rotation for their whole side, and it is read before
// SetPose turns anything. A new shot stops the running swings and starts them all over.
void ShootAnimation2::OnEnable() {
  if (!leftParts.empty() && leftParts[0]) leftRotation = leftParts[0]->localRotation();
  if (!rightParts.empty() && rightParts[0]) rightRotation = rightParts[0]->localRotation();
  for (size_t i = 0; i < leftParts.size() || i < rightParts.size(); ++i) SetPose(i, 0);
  weapon = GetComponentInParent<ZWeapon>(true);
  if (ZWeapon* gun = weapon.Get())
    subscription_ = gun->OnWeaponShooted.Subscribe([this](ZWeapon*, const WeaponShootedArgs&) {
      StopAllRoutines();
      for (size_t i = 0; i < leftParts.size() || i < rightParts.size(); ++i) StartRoutine(Swing(i));
    });
}

void ShootAnimation2::OnDisable() {
  if (ZWeapon* gun = weapon.Get()) gun->OnWeaponShooted.Unsubscribe(subscription_);
  subscription_ = 0;
}

void ShootAnimation2::SetPose(size_t i, float p) {
  // The field is shared by the pairs, but it is set and used within one call, so overlapping
  // swings do not mix.
  angle = curveAngle.Evaluate(p);
  if (i < leftParts.size() && leftParts[i])
    leftParts[i]->SetLocalRotation(leftRotation * engine::Quat::AngleAxis(angle, engine::Vec3::Up));
  if (i < rightParts.size() && rightParts[i])
    rightParts[i]->SetLocalRotation(rightRotation * engine::Quat::AngleAxis(-angle, engine::Vec3::Up));
}

engine::Routine ShootAnimation2::Swing(size_t i) {
  // A swing cut short by a new shot may have left this pair open, so it closes before waiting its
  // turn.
  SetPose(i, 0);
  // With the default delay, pair 0 starts at once and pair 2 after 0.4 seconds.
  float wait = delay * static_cast<float>(i);
  if (wait > 0) co_await engine::Wait::Seconds(wait);
  float elapsed = 0;
  while (elapsed < animationTime) {
    // Time is added before posing, so the last pose is at progress 1 or slightly past it. An
    // animationTime of 0 skips the loop and its division.
    elapsed += engine::Time::fixedDeltaTime();
    SetPose(i, elapsed / animationTime);
    co_await engine::Wait::NextFixed();
  }
}

}  // namespace spacetd
