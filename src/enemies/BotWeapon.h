// BotWeapon: the base of every enemy gun, rocket launcher and turret, a component on a child of
// its ship. The ship asks it every fixed step whether it is ready (reloaded, target in range and
// within the aiming angle) and then lets it fire; a shot takes a projectile from the scene's pool
// registry, stamped with the ship's type so it hurts only the player's side. This base is a plain
// gun firing one projectile from its own position along the measured target direction.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Timer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefetch.h"
#include "platform/physics/Rigidbody.h"

namespace spacetd {

class SpaceShip;
class SoundManager;
class ZBullet;
class ZPoolerObjects;

/// How a fired projectile is scaled.
enum class EAmmoScale : uint8_t { None = 0, Original = 1, Scaled = 2 };
enum class EBotTurretMode : uint8_t { Automatic = 0, Manual = 1 };
enum class ETurretBaseDamage : uint8_t { Ship = 0, Custom = 1 };

class BotWeapon : public engine::Component {
  ENGINE_COMPONENT(BotWeapon)
  // What the ship's check reads every fixed step comes first, right after the component's own
  // flags, so that a check touches as few cache lines of the weapon as it can.
  engine::Ref<SpaceShip> ship_;
  float sqrDist_ = 0;

 protected:
  engine::Vector3 dist_{0, 0, 0};

 public:
  Timer timerFire;
  /// Largest angle in degrees between the aiming axis and the target that allows a shot.
  float targetAngleToShoot = 10;

  // [SECTION] Designer data
  engine::Ref<engine::GameObject> ammoPrefab;
  engine::Ref<engine::GameObject> hitEffectPrefab;
  EAmmoScale ammoScale = EAmmoScale::None;
  float scaleFactor = 1;  ///< extra factor of the Scaled mode
  std::string shotSoundClip;  ///< a sound of assets/sounds; empty plays none
  float fireDelay = 2;  ///< seconds between shots
  float ammoSpeed = 40;
  float ammoLifetime = 5;
  // Copied from the ship at every enable.
  float damage = 0;
  float accuracy = 0;  ///< spread in degrees
  float attackDistance = 0;

  // [SECTION] Firing
  /// May the weapon fire now: reloaded, enabled, and the range and angle test passes.
  virtual bool ReadyToShoot();
  /// Fires when reloaded, with no range or angle test.
  virtual void ReloadAndShoot();
  /// Range and angle test against the ship's target; measures the target direction.
  virtual bool CheckDistance();
  /// Binds the ship the first time; copies its level values every time.
  virtual void InitWeapon();
  virtual void Shoot();
  /// Places and launches one projectile at `position`.
  virtual void CreateAmmo(const engine::Vector3& position);
  /// The range and angle test against any point, along the weapon's forward axis.
  bool TargetInAngle(const engine::Vector3& position);

  SpaceShip* ship() const;
  const engine::Vector3& dist() const { return dist_; }
  float sqrDist() const { return sqrDist_; }
  const engine::Vector3& ammoScaleV() const { return ammoScaleV_; }
  ZPoolerObjects* pooler() const;
  /// The last projectile fired.
  engine::GameObject* ammo() const { return ammo_.Get(); }

  void OnEnable() override;

  /// How many weapons have been destroyed so far: plain pointers to weapons taken since this
  /// last changed still point at live weapons.
  static uint32_t Destroyed() { return destroyed_; }
  ~BotWeapon() override;
  BotWeapon() = default;
  BotWeapon(const BotWeapon&) = default;

  /// Starts loading what ReadyToShoot reads of the weapon at `weapon` and of its transform at
  /// `place`. Only prefetches: the addresses need not hold live objects any more.
  static void PrefetchCheck(uintptr_t weapon, uintptr_t place) {
    engine::PrefetchLines(weapon, kCheckBytes);
    engine::PrefetchLines(place, sizeof(engine::Transform));
  }

 protected:
  /// A pooled projectile ready to launch, scaled by `ammoScale` when `scaled`; null when the
  /// template has no projectile.
  ZBullet* TakeProjectile(bool scaled);
  /// Places, fills and activates the projectile.
  void Launch(ZBullet& bullet, const engine::Vector3& position, const engine::Quaternion& rotation);
  /// `aim` turned by a random pitch and yaw within +-accuracy/2; no draw at accuracy 0.
  engine::Quaternion Spread(const engine::Quaternion& aim) const;
  bool InRangeAndAngle(const engine::Vector3& axis) const;
  void PlayShotSound(const engine::Vector3& position) const;

  /// What a self-aiming turret may do: pitch down and up, and yaw either way.
  struct AimLimits {
    bool limitPitch = true;
    float maxUpAngle = 45;
    float maxDownAngle = 10;
    bool limitYaw = false;
    float maxHeadAngle = 90;
  };
  /// Turns this object (a pure yaw in the slot's frame) and the barrel (a pure pitch) straight at
  /// the ship's target, within the limits, and measures the target direction; false without a target.
  bool AimHeadAndBarrel(const engine::Transform* slot, engine::Transform* barrel, const AimLimits& limits,
                        engine::Vector3& angles);
  /// Where to aim at `target`: ahead of it by its body's motion over the shot's flight, so that
  /// shots at a part of a moving ship land on that part; its position when it does not move.
  engine::Vector3 AimPoint(engine::Transform& target);


 private:
  static constexpr size_t kCheckBytes = sizeof(engine::Component) + 48;
  static inline uint32_t destroyed_ = 0;

  engine::Ref<engine::GameObject> ammo_;
  engine::Ref<ZPoolerObjects> pooler_;
  engine::Ref<ZPoolerObjects> poolHitEffects_;
  engine::Vector3 ammoScaleV_{1, 1, 1};
  // The body that carries the target aimed at last, looked up once per target.
  engine::Ref<engine::Transform> leadTarget_;
  engine::Ref<engine::Rigidbody> leadBody_;
};

}  // namespace spacetd
