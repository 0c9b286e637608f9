// SimpleBotTurret.
#include "enemies/SimpleBotTurret.h"

#include "core/ZBullet.h"

namespace spacetd {

// Turns its slot, the parent taken at Awake, and the barrel before passing each reload-and-shoot
// call to the base weapon.
void SimpleBotTurret::Awake() { slot_ = transform()->parent(); }

void SimpleBotTurret::ReloadAndShoot() {
  AimLimits limits;
  limits.limitPitch = false;
  AimHeadAndBarrel(slot_.Get(), turretBarrel.Get(), limits, angles_);
  BotWeapon::ReloadAndShoot();
}

void SimpleBotTurret::CreateAmmo(const engine::Vector3& position) {
  ZBullet* bullet = TakeProjectile(false);
  if (!bullet) return;
  engine::Transform* barrel = turretBarrel.Get();
  // Without a barrel the turret's own rotation gives the direction.
  Launch(*bullet, position, Spread(barrel ? barrel->rotation() : transform()->rotation()));
}

}  // namespace spacetd
