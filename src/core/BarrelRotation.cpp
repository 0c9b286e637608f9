// BarrelRotation and SlaveRotation.
#include "core/BarrelRotation.h"

#include <algorithm>

#include "core/ZWeaponProjectile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace spacetd {

// Spins a barrel cluster in fixed steps and feeds the spin back into the gun's fire rate. Awake
// finds the gun and the angle between barrels; each FixedUpdate then moves the speed toward full
// or zero, sets the gun's power from it and turns the part. SlaveRotation keeps no speed of its
// own and reads its master's.
ZWeaponProjectile* BarrelRotation::weapon() const { return weapon_.Get(); }

void BarrelRotation::Awake() {
  weapon_ = GetComponentInParent<ZWeaponProjectile>(true);
  if (!weapon_) {
    engine::Log::Warning("Weapon dosnt have Projectiles for Barrel rotation script: " + gameObject()->name);
    SetEnabled(false);
    return;
  }
  // Three barrels give 120 degrees; the speed limit and the throttle both build on this angle.
  k = 360.0f / static_cast<float>(barrels);
}

void BarrelRotation::FixedUpdate() {
  ZWeaponProjectile* gun = weapon_.Get();
  if (!gun) return;
  float step = engine::Time::fixedDeltaTime();
  // One barrel position per cycle of the gun.
  maxRotation = k / gun->fireRate;
  // The power is the share of full spin: with k 120 and fireRate 0.5 the limit is 240 degrees per
  // second, so a spin of 120 gives 0.5. The floor of 0.1 lets a gun at rest begin firing.
  auto throttle = [&] { gun->fireratePower = std::max(rotationSpeed * gun->fireRate / k, 0.1f); };
  if (gun->IsShooting() && rotationSpeed < maxRotation) {
    rotationSpeed = std::min(rotationSpeed + acceleration * step, maxRotation);
    throttle();
  } else if (!gun->IsShooting() && rotationSpeed > 0) {
    rotationSpeed = std::max(rotationSpeed - deceleration * step, 0.0f);
    throttle();
  }
  transform()->Rotate(localRotationAxis, rotationSpeed * step, engine::ESpace::Self);
}

void SlaveRotation::FixedUpdate() {
  BarrelRotation* master = masterRotation.Get();
  if (!master) return;
  transform()->Rotate(localRotationAxis, master->rotationSpeed * engine::Time::fixedDeltaTime(), engine::ESpace::Self);
}

}  // namespace spacetd
