// ZWeaponShotgun: a projectile gun that fires several pellets per shot, which share its damage.
#pragma once
#include "core/ZWeaponProjectile.h"

namespace spacetd {

class ZWeaponShotgun : public ZWeaponProjectile {
  ENGINE_COMPONENT(ZWeaponShotgun)
 public:
  int multiShots = 3;  ///< pellets per shot

  void PlayerShooted(int barrelIndex, float fireRate) override;
  void InitPools() override;
  void CreateBullet(engine::Transform& muzzle) override;
  void Start() override;
};

}  // namespace spacetd
