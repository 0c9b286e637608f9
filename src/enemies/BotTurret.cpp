// BotTurret.
#include "enemies/BotTurret.h"

#include "core/ZBullet.h"
#include "enemies/SpaceShip.h"

namespace spacetd {

// Aims every fixed step and fires in the same step if the timer and tests allow. AimHeadAndBarrel
// must run first: it measures the target direction that CheckDistance then only compares with the
// barrel's axis.
void BotTurret::Awake() { slot_ = transform()->parent(); }

void BotTurret::FixedUpdate() {
  AimLimits limits;
  limits.maxUpAngle = maxUpAngle;
  limits.maxDownAngle = maxDownAngle;
  if (!AimHeadAndBarrel(slot_.Get(), turretBarrel.Get(), limits, angles_)) return;
  if (ReadyToShoot()) Shoot();
}

bool BotTurret::CheckDistance() {
  SpaceShip* owner = ship();
  if (!owner || !owner->target) return false;
  if (turretMode == EBotTurretMode::Manual && !owner->TurretShoot) return false;
  engine::Transform* barrel = turretBarrel.Get();
  return InRangeAndAngle(barrel ? barrel->forward() : transform()->forward());
}

// The position passed in is ignored: the shot leaves from ammoSpawn, or from the turret itself
// without one. It follows the barrel, not the line to the target.
void BotTurret::CreateAmmo(const engine::Vector3&) {
  ZBullet* bullet = TakeProjectile(false);
  if (!bullet) return;
  engine::Transform* spawn = ammoSpawn.Get();
  engine::Transform* barrel = turretBarrel.Get();
  engine::Vector3 position = spawn ? spawn->position() : transform()->position();
  Launch(*bullet, position, Spread(barrel ? barrel->rotation() : transform()->rotation()));
}

}  // namespace spacetd
