// ZWeaponRocket: the rocket launcher. It fires homing rockets from its muzzles in turn, from the
// last to the first, each cycle through the muzzles taking at least `fireRate` seconds, and hands
// every rocket the ship it should chase.
#pragma once
#include <memory>

#include "core/ZPoolerObjects.h"
#include "core/ZWeapon.h"

namespace spacetd {

class ZRocket;
class ZTurretSystem;

class ZWeaponRocket : public ZWeapon {
  ENGINE_COMPONENT(ZWeaponRocket)
 public:
  uint8_t netAmmoType = 0;
  float lifeTime = 5;
  float velocity = 10;
  float fireRate = 1;  ///< seconds per cycle through the muzzles
  float torque = 20;   ///< rocket turning, degrees per second
  float accuracy = 5;  ///< spread in degrees
  float barrelDelayFactor = 1;

  // [SECTION] Run-time
  float barrelFireDelay = 0;
  bool initReload = false;
  float reload = 0;  ///< time when the next cycle may start
  int barrelCount = 0;
  int barrelLeft = 0;
  float fireDelay = 0;  ///< time of the next allowed shot
  std::shared_ptr<ZPoolerObjects> pooler;
  engine::Ref<ZPoolerObjects> poolHitEffects;
  engine::Ref<ZTurretSystem> turret;
  int reloadIndex = 0;
  engine::Ref<ZRocket> bullet;

  EWeaponType GetWeaponType() const override { return EWeaponType::Rocket; }
  float GetBulletSpeed() const override { return velocity; }
  void ApplyAccuracy(float value) override { accuracy = value; }
  void ApplySpeed(float value) override { velocity = value; }
  void ApplyTurningSpeed(float value) override { torque = value; }
  void ApplyFireRate(float value) override;
  void Shoot(bool can_shot) override;

  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void Launch(engine::Transform& muzzle);
  void AimLocalRocket(ZRocket& rocket) const;
  void AimMasterRocket(ZRocket& rocket) const;
};

}  // namespace spacetd
