// ZWeaponProjectile: the common turret gun. It fires its muzzles one after another, from the last
// to the first, heats with every shot and launches pooled projectiles with a random spread.
#pragma once
#include "core/ZPoolerObjects.h"
#include "core/ZWeapon.h"

namespace spacetd {

class ZWeaponProjectile : public ZWeapon {
  ENGINE_COMPONENT(ZWeaponProjectile)
 public:
  /// Divisor on every firing interval; 1 is the full rate. A barrel spin lowers it (not below 0.1).
  float fireratePower = 1;
  float lifeTime = 5;        ///< projectile life, seconds
  float velocity = 10;       ///< projectile speed, units per second
  float fireRate = 1;        ///< seconds per full cycle through the muzzles
  float accuracy = 5;        ///< spread in degrees; 0 is none
  float barrelDelayFactor = 1;  ///< share of the cycle taken by the spacing of the muzzles

  // [SECTION] Run-time
  float barrelFireDelay = 0;  ///< spacing between muzzles, set by ApplyFireRate
  bool initReload = false;    ///< timing re-armed since firing started
  float reload = 0;           ///< time mark of the current cycle
  int barrelCount = 0;        ///< number of muzzles - 1
  int barrelLeft = 0;         ///< the next muzzle to fire
  float fireDelay = 0;        ///< time mark of the last shot
  engine::Ref<ZPoolerObjects> pooler;
  engine::Ref<ZPoolerObjects> poolHitEffects;
  engine::Ref<ZPoolerObjects> poolShootEffects;

  EWeaponType GetWeaponType() const override { return EWeaponType::Projectile; }
  float GetBulletSpeed() const override { return velocity; }
  float GetPredictSpeed() const override { return velocity; }
  float GetVelocity() const override { return velocity; }
  void ApplyAccuracy(float value) override { accuracy = value; }
  void ApplySpeed(float value) override { velocity = value; }
  void ApplyFireRate(float value) override;
  void Shoot(bool can_shot) override;

  virtual void InitPools();
  virtual void CreateBullet(engine::Transform& muzzle);

  void Start() override;
  void FixedUpdate() override;

 protected:
  /// Takes a projectile from the pool, aims it from the muzzle with its spread, fills and launches it.
  void LaunchProjectile(engine::Transform& muzzle);
  void ShowMuzzleFlash(engine::Transform& muzzle);
  float Spacing() const { return barrelFireDelay / fireratePower; }
  float Cycle() const { return fireRate / fireratePower; }
};

}  // namespace spacetd
