// BossTurret: a gun of a boss module. It checks its line of fire now and then (a blocked line
// picks another aim point of the shared ship), turns its head (yaw) and barrel (pitch) toward
// the target within its limits, and fires bursts: `shootsAmount` + 1 shots `fireDelay` apart,
// then a reload of `reloadDelay` plus up to `addRandomDelay` seconds.
#pragma once
#include <string>
#include <vector>

#include "core/Timer.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class AuroraBossShip;
class ZPoolerObjects;

class BossTurret : public engine::Component {
  ENGINE_COMPONENT(BossTurret)
 public:
  float damageMultiplier = 1;
  engine::Ref<engine::GameObject> bulletPrefab;
  engine::Ref<engine::GameObject> hitPrefab;
  std::string shotSoundClip;
  float accuracy = 10;
  int shootsAmount = 10;
  float fireDelay = 1;
  float reloadDelay = 5;
  float addRandomDelay = 4;
  float targetAngleToShoot = 10;
  float ammoSpeed = 150;
  float ammoLifetime = 5;
  /// Layers that block the line of fire.
  uint32_t hitLayer = 0;
  float raycastDelay = 1;
  float hitDistance = 100;
  float rotateSpeed = 5;
  engine::Ref<engine::Transform> head;
  engine::Ref<engine::Transform> barrel;
  std::vector<engine::Ref<engine::Transform>> ammoSpawn;
  float maxAngleX = 45;
  float minAngleX = -20;
  bool limitAngleY = false;
  float maxAngleY = 90;

  // [SECTION] Run-time
  engine::Ref<engine::Transform> target;
  engine::Vector3 angles{0, 0, 0};
  Timer fireTimer, raycastTimer;
  size_t barrelIndex = 0;
  int shootIndex = 0;
  bool raycastOk = true;
  engine::Ref<AuroraBossShip> boss;
  /// Shots fired since it was made, for the report and tests.
  int shots = 0;

  /// The aim's angles (each in [0, 360)) brought within the turret's limits: pitch up to 180 is
  /// downward and capped at -`minAngleX`, above 180 it is upward and held at 360 - `maxAngleX`
  /// or more; yaw the same with `maxAngleY` when `limitAngleY`.
  engine::Vector3 Limit(engine::Vector3 aim) const;
  bool ReadyToShoot() const;
  void Shoot();

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

 private:
  void PickTarget();
  void CreateProjectile();
  engine::Ref<ZPoolerObjects> pool_, hitPool_;
};

}  // namespace spacetd
