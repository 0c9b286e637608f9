// TurretPrefab: the designer asset of one catalogue turret (a file of the "TurretPrefabs"
// folder), and the template object it builds: the model parts, the tracking system, the weapon
// with its projectile and effect templates, and the upgrade data.
//
// The template's parts, from its root (which carries UpgradeTurret, ZTurretSystem and the weapon):
//   Base (fixed) / Head (yaw) / Pivot (pitch) / Aim (the aim origin), Gun i / Muzzle i, Eye (first person)
#pragma once
#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/EDamageType.h"
#include "core/TurretFilter.h"
#include "core/UpgradeAttr.h"
#include "core/MemoLocalization.h"
#include "core/ZTurretSystem.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

/// The projectile a gun fires.
struct ProjectileData {
  std::string className = "ZBullet";  ///< ZBullet, ZPiercingBullet or ZScaledBullet
  uint32_t hitLayer = 1u | (1u << 8);
  EDamageType damageType = EDamageType::Hit;
  float disableDelay = 0;
  float damageReduction = 0.33f;
  nlohmann::json parts = nlohmann::json::array();  ///< its model's parts
  // Rockets (class ZRocket).
  bool addExplosionImpulse = false, addExplosionDamage = false;
  float mass = 10, impulsePowerFactor = 20, explosionRadiusFactor = 0.08f;
  float trailTime = 0, trailWidth = 0.3f;  ///< a trail of 0 seconds draws none
  engine::Color trailColor = engine::Color::white;
};

/// A laser's beam.
struct BeamData {
  float width = 0.3f;
  engine::Color color = engine::Color::red;
};

/// A pooled effect that ends itself after its life.
struct EffectData {
  bool present = false;
  float life = 0.3f;
  nlohmann::json parts = nlohmann::json::array();
};

struct BarrelData {
  engine::Vector3 position{0, 0, 0};  ///< in the pitch part's frame
  float length = 1;                   ///< from the gun's root to its muzzle
};

class TurretPrefab : public engine::ScriptableObject {
 public:
  std::string turretName;
  std::string uniqueChar = "0";
  int credits = 0;
  int crystals = 0;
  float creditsMultiplier = 1;
  float crystalsMultiplier = 1;
  int crystalsAfterLvl = 5;
  bool needToNotify = false;
  TurretFilter filter;
  TurretLocalization localization;
  TurretLocalization description;
  std::string icon;
  std::string sprite;

  // [SECTION] Tracking
  TTrack track = TTrack::camera;
  std::vector<std::string> targetTags;
  bool predictPosition = false;
  bool autoSearchTargets = false;
  float maxRotAngleY = 60, maxRotAngleX = 30, maxAngSpeedY = 30, maxAngSpeedX = 30;
  float maxAttackDist = 10, autoFindInterval = 1;

  // [SECTION] Weapon
  std::string weaponClass = "ZWeaponProjectile";  ///< or ZWeaponShotgun, ZWeaponLaser, ZWeaponRocket
  float heatCapacity = 100, heatPerShot = 5, heatRecoveryDelay = 1, overheatPenalty = 3;
  bool heatEffect = false;
  float lifeTime = 5, velocity = 10, fireRate = 1, accuracy = 5, barrelDelayFactor = 1;
  float damagePerHit = 0, recoilDist = 0, recoilTime = 0;
  int multiShots = 3;
  float torque = 20;        ///< rockets: turning, degrees per second
  int netAmmoType = 0;      ///< rockets: the match replicator's kind of look-alike
  float maxDistance = 50;   ///< lasers: beam length
  uint32_t beamLayers = 1u | (1u << 8);
  BeamData beam;
  std::string shotSound;
  ProjectileData projectile;
  EffectData muzzleFlash;
  EffectData hitEffect;

  // [SECTION] Model
  float headHeight = 0.3f;   ///< yaw part above the base
  float pivotHeight = 0.3f;  ///< pitch pivot above the yaw part
  std::vector<BarrelData> barrels;
  engine::Vector3 fpsPoint{0, 0.4f, -0.5f};
  nlohmann::json baseParts = nlohmann::json::array();
  nlohmann::json headParts = nlohmann::json::array();
  nlohmann::json pitchParts = nlohmann::json::array();
  nlohmann::json gunParts = nlohmann::json::array();
  /// The skin's tiling groups: part names (of base, head, pitch or gun parts) whose textures are
  /// scaled by the first and the second tiling multiplier.
  std::vector<std::string> tilingParts, tilingParts2;
  float tilingMultiplier = 2, tilingMultiplier2 = 2;
  std::string emissiveTexture;
  /// Model animations: vents that open on overheat, barrels pushed out on a shot, flaps.
  nlohmann::json animations = nlohmann::json::object();
  /// The launch bays over the guns' mouths (the model's "bays"), built by the builder below.
  nlohmann::json bays = nlohmann::json::object();

  /// Builds a model's launch bays onto its guns (in gun order), after the guns are made. The
  /// effects layer owns the bays and sets it; without it a turret is built with none.
  using BayBuilder = std::function<void(engine::GameObject& root, const nlohmann::json& bays,
                                        const std::vector<engine::GameObject*>& guns, const std::string& prefix)>;
  static void SetBayBuilder(BayBuilder builder);

  /// By upgrade id: accuracy, damage, DPS, ammoSpeed, ammoTurningSpeed, rotateSpeed, fireRate,
  /// heatCapacity, heatPerShot, heatPerSecond.
  std::array<UpgradeAttr, 10> upgrades;
  static const std::array<const char*, 10> kAttributeNames;

  void Load(const engine::JsonReader& reader) override;

  /// The template, built once in the template space (inactive) and kept as the prefab
  /// "TurretPrefabs/" + the asset's name.
  engine::GameObject* Template() const;

 private:
  engine::GameObject* Build() const;
  void ReadProjectile(const engine::JsonReader& weapon, bool rocket);
  void ReadModel(const engine::JsonReader& reader);
  /// The weapon component of the asset's class, with its class's own fields set.
  ZWeapon* AddWeapon(engine::GameObject& root, const std::string& prefix) const;
  /// The model animations the asset asks for, on the template's root and pitch part.
  void AddAnimations(engine::GameObject& root, engine::GameObject& pivot) const;
};

}  // namespace spacetd
