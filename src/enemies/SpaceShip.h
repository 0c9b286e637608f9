// SpaceShip: the base of every enemy ship. A health entity with a ship type, a level that scales
// hull, speed, damage, rocket damage and accuracy, a target, a kill score and bounty, its weapons
// and its flock group. Ships live in pools: a spawner writes the level (and group, or an explicit
// hull) into an inactive copy and activates it; activation applies the level and refills the
// health; a kill pays by game mode, raises the ship-death event and deactivates the ship, which
// returns it to its pool. Behaviour states steer the ship and ask it to fire.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ZHealth.h"
#include "enemies/LevelAttr.h"
#include "platform/engine/Event.h"

namespace engine {
class Rigidbody;
class TrailRenderer;
}  // namespace engine

namespace spacetd {

class BotWeapon;
class BountyProfile;
class FlockGroup;

/// (the ship's type, the side that killed it)
using OnDeathHandler = engine::Event<EOwner, EOwner>;

class SpaceShip : public ZHealth {
  ENGINE_COMPONENT(SpaceShip)
 public:
  // [SECTION] Designer data
  int currentLevel = 0;  ///< written by the spawner before activation
  EOwner shipType = EOwner::Player;
  /// Start with a forward velocity of Speed when activated.
  bool speedAtStart = true;
  int scores = 10;
  /// The kill reward (a shared designer asset); none pays nothing.
  const BountyProfile* bountyProfile = nullptr;
  float turningSpeed = 90;  ///< degrees per second
  float attackDistance = 70;
  float attackRocketDistance = 150;
  LevelAttr hull, speed, damage, rocketDamage, accuracy;

  // [SECTION] Run-time
  /// The ship's flock group; written by spawners before activation.
  std::shared_ptr<FlockGroup> Group;
  /// The attributes at the current level.
  float Hull = 0, Speed = 0, Damage = 0, RocketDamage = 0, Accuracy = 0;
  /// Lets the ship's manual turrets fire; set by the holding states.
  bool TurretShoot = false;
  bool IsShooting = false;
  /// Nominal forward speed, for lead prediction and mirrors.
  float NetSpeed = 0;
  /// A cube from a splitting, counted by the campaign spawner.
  bool IsZazu = false;

  static OnDeathHandler OnDeath;

  // [SECTION] Level and hull
  /// The hull at the current level by the level rule, whatever SetHull said; applies nothing.
  float GetHull() const { return hull.GetCurrentValue(currentLevel); }
  /// An explicit hull that the level rule then leaves alone.
  void SetHull(float value) {
    Hull = value;
    hullWasSet_ = true;
  }
  void SetLevel(int level) { currentLevel = level; }
  virtual void UpdateWithLvl();

  // [SECTION] Weapons
  /// Collects the ship's weapons once (turrets excluded: they fire by themselves).
  void InitWeapons();
  BotWeapon* GetFirstWeapon();
  const std::vector<engine::Ref<BotWeapon>>& listWeapons() const { return listWeapons_; }
  /// Fires every weapon that is ready (in range and aimed), in list order.
  void CheckAndShoot();
  /// Fires every weapon whose reload has run out, with no range or angle test.
  void ReloadAndShoot();
  float GetMinAttackRange() const { return attackDistance < attackRocketDistance ? attackDistance : attackRocketDistance; }

  // [SECTION] Targets and motion
  /// A random spot of the match station becomes the target (none without spots).
  engine::Transform* AssignRandomTarget();
  void MoveForward();
  void MoveSmooth(const engine::Vector3& dir);
  void RotateToDirection(const engine::Quaternion& rotation);
  void RotateToDirection(const engine::Vector3& dir);
  void RotateToPoint(const engine::Vector3& point);
  float speedFactor() const { return speedFactor_; }
  engine::Rigidbody* rb() const;

  /// The points enemies attack in this mode: the match's targets in a match, else the scene
  /// hub's aim points (none without a hub).
  static const std::vector<engine::Ref<engine::Transform>>& ModeTargets();
  /// A uniformly chosen entry; none for an empty list.
  static engine::Transform* RandomEntry(const std::vector<engine::Ref<engine::Transform>>& list);

  /// The turn-toward rule: turns `body` toward `wanted` by at most `rate` degrees per second of
  /// the fixed step, taking `wanted` outright once it is within reach.
  static void TurnToward(engine::Transform& body, const engine::Quaternion& wanted, float rate);

  // [SECTION] Kills
  int GetScores() const override { return scores; }
  float LeadSpeed(bool network) const override { return network ? NetSpeed : Speed; }
  void OnKilled(bool nuclear) override;
  /// A kill without the death event or deactivation, for cubes killed with their parent.
  virtual void FastDeath(float damage);

  /// Counts activations, so state handlers can tell a reused ship from the one they cached.
  int LifeCount() const { return lifeCount_; }
  bool hullWasSet() const { return hullWasSet_; }

  void Awake() override;
  void OnEnable() override;

  SpaceShip() = default;
  SpaceShip(const SpaceShip&) = default;
  ~SpaceShip() override;

 protected:
  /// Pays the bounty and the score by mode; `consultMatch` off treats a match as the campaign.
  void PayReward(bool consultMatch);

 private:
  void PickTarget();

  /// The listed weapons as plain pointers, with their transforms, so that the check of every
  /// fixed step reaches them without the handle table. Good while no weapon has been destroyed
  /// since it was filled; a copied ship starts without it.
  struct ArmedWeapons {
    static constexpr size_t kCapacity = 2;
    BotWeapon* weapon[kCapacity] = {};
    engine::Transform* place[kCapacity] = {};
    uint32_t destroyed = 0;  ///< BotWeapon::Destroyed() when filled
    uint8_t count = 0;
    bool filled = false;
    bool fits = false;  ///< the list has at most kCapacity weapons
    ArmedWeapons() = default;
    ArmedWeapons(const ArmedWeapons&) {}
    ArmedWeapons& operator=(const ArmedWeapons&) {
      filled = false;
      return *this;
    }
  };
  /// Where the ship checked after this one last did its check: loaded ahead of time, as the
  /// ships check in the same order step after step. Only ever prefetched, never read through,
  /// so a stale one costs nothing but the load.
  struct NextCheck {
    uintptr_t ship = 0;
    uintptr_t weapon[ArmedWeapons::kCapacity] = {};
    uintptr_t place[ArmedWeapons::kCapacity] = {};
    NextCheck() = default;
    NextCheck(const NextCheck&) {}
    NextCheck& operator=(const NextCheck&) { return *this; }
  };
  void FillArmed(uint32_t destroyed);
  /// Tells the ship checked before this one what to load for this one next time, and loads what
  /// the one after this one will read.
  void ChainChecks();
  /// The check of CheckAndShoot through the handles, from the list's entry `first` on.
  void CheckAndShootListed(size_t first);

  std::vector<engine::Ref<BotWeapon>> listWeapons_;
  std::vector<engine::Ref<engine::TrailRenderer>> trails_;
  engine::Ref<engine::Rigidbody> rb_;
  bool hullWasSet_ = false;
  bool weaponsInitiated_ = false;
  float speedFactor_ = 0;
  int lifeCount_ = 0;

 public:
  /// The point the ship attacks; picked on activation when unset, then kept across pool reuse.
  /// (Kept beside the weapons' cache: the weapons' check reads both every step.)
  engine::Ref<engine::Transform> target;

 private:
  ArmedWeapons armed_;
  NextCheck next_;
  static inline SpaceShip* lastChecked_ = nullptr;  ///< cleared when that ship is destroyed
};

}  // namespace spacetd
