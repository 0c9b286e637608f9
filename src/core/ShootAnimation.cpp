// ShootAnimation.
#include "core/ShootAnimation.h"

#include "core/ZWeapon.h"

namespace spacetd {

// Plays a kick of the stickOut part for each shot the parent weapon reports. The event handler
// stops a kick still running and starts a new one, which moves the part through SetProgress on
// fixed steps.
void ShootAnimation::OnEnable() {
  weapon = GetComponentInParent<ZWeapon>(true);
  if (ZWeapon* gun = weapon.Get())
    subscription_ = gun->OnWeaponShooted.Subscribe([this](ZWeapon*, const WeaponShootedArgs& args) {
      StopAllRoutines();
      StartRoutine(Kick(args.FireDelay));
    });
  if (engine::Transform* part = stickOut.Get()) initOut = part->localPosition();
}

void ShootAnimation::OnDisable() {
  if (ZWeapon* gun = weapon.Get()) gun->OnWeaponShooted.Unsubscribe(subscription_);
  subscription_ = 0;
  // Puts the part back at rest, so the next OnEnable does not record a kicked-out position as
  // initOut.
  SetProgress(0);
}

void ShootAnimation::SetProgress(float p) {
  progress = p;
  if (engine::Transform* part = stickOut.Get())
    part->SetLocalPosition(initOut + part->localRotation() * engine::Vec3::Forward * (distance * p));
}

engine::Routine ShootAnimation::Kick(float fireDelay) {
  timer.Activate(openTime);
  while (!timer.IsFinished()) {
    SetProgress(timer.Progress());
    co_await engine::Wait::NextFixed();
  }
  SetProgress(1);
  // With the default times and a fireDelay of 1, the hold is 1 - 0.25 - 0.5 - 0.2 = 0.05 seconds;
  // at 0.5 it is negative and the part goes straight back.
  waitTime = fireDelay - closeBoost - closeTime - openTime;
  if (waitTime > 0) co_await engine::Wait::Seconds(waitTime);
  timer.Activate(closeTime);
  while (!timer.IsFinished()) {
    SetProgress(1 - timer.Progress());
    co_await engine::Wait::NextFixed();
  }
  SetProgress(0);
}

}  // namespace spacetd
