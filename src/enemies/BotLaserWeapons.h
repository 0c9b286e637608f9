// The enemy beam weapons. A beam grows from its origin at ammoSpeed units a second until a ray
// along it meets something; from then on it burns the station for `damage` a second. Each beam
// aims at a random target point of the station and keeps one random aiming error while it lasts.
//   BotLaserWeapon   a continuous beam after a random start delay, while the target is in range
//   BotLaser2Weapon  charge (optional), fire for a while, cool down, then a new target
//   BossLaserWeapon  the cube boss's charged beam, its rhythm set by the boss's behaviour state
#pragma once
#include <cstdint>
#include <vector>

#include "enemies/BotWeapon.h"
#include "platform/physics/Physics.h"

namespace engine {
class LineRenderer;
class VolumetricLine;
}  // namespace engine

namespace spacetd {

class Station;

/// What the three beams share: the beam, hit and charge objects, the target points and the
/// firing step.
class BeamWeapon : public BotWeapon {
  ENGINE_COMPONENT(BeamWeapon)
 public:
  uint32_t hitLayer = 1u;
  float laserWidth = 1;
  engine::Ref<engine::GameObject> chargeEffectPrefab;

  bool readyToShoot = false;
  bool laserIsOn = false;
  std::vector<engine::Ref<engine::Transform>> enemyTargets;
  engine::Ref<engine::Transform> target;
  engine::Ref<Station> station;
  float laserDistance = 0;
  engine::Vector3 laserDirection{0, 0, 0};
  engine::Quaternion randQuaternion = engine::Quat::Identity;
  engine::Ref<engine::GameObject> laserObj, laserHit, laserCharge;
  engine::RaycastResult hit;

  bool LaserIsOn() const { return laserIsOn; }
  void DisableLaser();
  /// A target point drawn uniformly; none when the scene has none.
  engine::Transform* RandomTarget() const;
  /// The target point farthest from the weapon (the first on ties); none without targets.
  engine::Transform* FarthestTarget() const;

  void InitWeapon() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  /// The charge effect is made for this weapon.
  virtual bool WantsCharge() const { return false; }
  /// The beam's line: a plain line or the boss's glowing one.
  virtual void SetLine(const engine::Vector3& from, const engine::Vector3& to);
  void NewSpread();
  /// laserDirection from `origin` toward the target, turned by the beam's aiming error.
  void AimFrom(const engine::Vector3& origin);
  /// One step of a burning beam from `origin`.
  void FiringStep(const engine::Vector3& origin);
  /// The range test against the target; false without one.
  bool TargetInRange() const;

  engine::Ref<engine::LineRenderer> laserLR;
  bool made_ = false;
};

class BotLaserWeapon : public BeamWeapon {
  ENGINE_COMPONENT(BotLaserWeapon)
 public:
  float initFireDelay = 1;
  Timer timerDelay;

  bool ReadyToShoot() override;
  void Shoot() override;
  void OnEnable() override;
  /// A random target and the beam on, from the weapon.
  void PrepareLaser();
};

class BotLaser2Weapon : public BeamWeapon {
  ENGINE_COMPONENT(BotLaser2Weapon)
 public:
  bool hasCharging = false;
  float chargeTime = 1;
  float chargePosition = 3;
  float minAttackTime = 2, maxAttackTime = 3;
  float minCooldown = 2, maxCooldown = 4;

  Timer timerCooldown, timerCharge, timerAttack;
  int laserState = 2;  ///< 0 charging, 1 firing, 2 spent

  bool ReadyToShoot() override;
  void Shoot() override;
  void OnEnable() override;

 protected:
  bool WantsCharge() const override { return hasCharging; }

 private:
  void PlaceCharge();
  void StartBeam();
};

class BossLaserWeapon : public BeamWeapon {
  ENGINE_COMPONENT(BossLaserWeapon)
 public:
  float chargeTime = 2;
  float chargePosition = 12;
  float attackTime = 5;
  float laserTime = 4;

  Timer timerCharge, timerAttack;
  int laserState = 2;
  engine::Ref<engine::VolumetricLine> laserVol;

  /// Starts a charged beam at a new random target.
  void InitiateLaser();
  bool ReadyToShoot() override;
  void Shoot() override;
  void OnEnable() override;
  void InitWeapon() override;
  /// The point the beam starts from: chargePosition units from the weapon toward -z.
  engine::Vector3 ChargeOrigin() const;

 protected:
  bool WantsCharge() const override { return true; }
  void SetLine(const engine::Vector3& from, const engine::Vector3& to) override;

 private:
  void PlaceCharge();
};

}  // namespace spacetd
