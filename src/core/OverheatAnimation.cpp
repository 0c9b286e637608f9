// OverheatAnimation.
#include "core/OverheatAnimation.h"

#include <cmath>

#include "core/ZWeapon.h"
#include "platform/render/ParticleSystem.h"

namespace spacetd {

// Opens two plates and blows particles while an overheated weapon cools. OnEnable finds the weapon
// among the parents, subscribes to its overheat event and records the plates' positions as the
// base for later offsets. An event starts Vent, which runs one timer through opening, waiting and
// closing and feeds its progress to SetPlates and SetParticles, where 0 means closed or silent and
// 1 means full.
void OverheatAnimation::OnEnable() {
  weapon = GetComponentInParent<ZWeapon>(true);
  if (ZWeapon* gun = weapon.Get())
    subscription_ = gun->OnOverheat.Subscribe([this](ZWeapon*, const WeaponOverheatArgs& args) {
      // A running Vent must stop first, as both routines would drive the same timer and plates.
      StopAllRoutines();
      StartRoutine(Vent(args.CoolingTime));
    });
  if (engine::Transform* left = leftPart.Get()) initLeft = left->localPosition();
  if (engine::Transform* right = rightPart.Get()) initRight = right->localPosition();
  ShowParticles(false);
  SetPlates(0);
}

void OverheatAnimation::OnDisable() {
  if (ZWeapon* gun = weapon.Get()) gun->OnOverheat.Unsubscribe(subscription_);
  subscription_ = 0;
}

void OverheatAnimation::SetPlates(float p) {
  progress = p;
  if (engine::Transform* left = leftPart.Get())
    left->SetLocalPosition(initLeft + left->localRotation() * engine::Vec3::Right * (distance * p));
  if (engine::Transform* right = rightPart.Get())
    right->SetLocalPosition(initRight - right->localRotation() * engine::Vec3::Right * (distance * p));
}

void OverheatAnimation::SetParticles(float p) {
  for (const auto& entry : listParticles)
    if (engine::ParticleSystem* particles = entry.Get()) particles->emission.rateOverTime = rateOverTime * p;
}

void OverheatAnimation::ShowParticles(bool show) {
  for (const auto& entry : listParticles)
    if (engine::ParticleSystem* particles = entry.Get()) {
      particles->gameObject()->SetActive(show);
      if (show) particles->Play();
    }
}

engine::Routine OverheatAnimation::Vent(float coolingTime) {
  ShowParticles(true);
  timer.Activate(openTime);
  while (!timer.IsFinished()) {
    float p = timer.Progress();
    SetPlates(p);
    SetParticles(p);
    co_await engine::Wait::NextFixed();
  }
  SetPlates(1);
  // A weapon that never cools keeps its vents open and blowing.
  if (!std::isfinite(coolingTime)) co_return;
  // The three phases together fill the cooling time: 5 s with 1 s each to open and close leaves 3
  // s. A negative rest skips the wait, and opening and closing still take their full time.
  waitTime = coolingTime - openTime - closeTime;
  if (waitTime > 0) {
    timer.Activate(waitTime);
    while (!timer.IsFinished()) {
      SetParticles(1 - timer.Progress());
      co_await engine::Wait::Seconds(0.1);
    }
  }
  // The wait loop may be skipped or end just short of zero, so emission is cut explicitly before
  // closing.
  SetParticles(0);
  timer.Activate(closeTime);
  while (!timer.IsFinished()) {
    SetPlates(1 - timer.Progress());
    co_await engine::Wait::NextFixed();
  }
  SetPlates(0);
  ShowParticles(false);
}

}  // namespace spacetd
