// ShipPrefab: the designer asset of one enemy ship (a file of the "Ships" folder) and the
// template object it builds: the ship component with its level attributes, score and bounty, the
// rigid body and "Enemy" colliders, the behaviour state machine, the model, and the weapons with
// their projectile and hit-effect templates.
//
//   {"name": "Fighter", "class": "FlockShip", "shipType": "Fighter", "scores": 10,
//    "bounty": "Ships/Bounties/Fighter", "hull": {"value": 60, "incPerLvl": 12}, ...,
//    "body": {"mass": 1, "drag": 1}, "colliders": [{"shape": "sphere", "radius": 2}],
//    "animator": "Animators/Fighter", "model": "Fighter", "modelScale": 2.5,
//    "weapons": [{"class": "BotMultiWeapon", "spawns": [[-1, 0, 2], [1, 0, 2]], "projectile": {...}}]}
#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/EDamageType.h"
#include "core/EOwner.h"
#include "enemies/BotWeapon.h"
#include "enemies/LevelAttr.h"
#include "platform/math/Color.h"
#include "platform/storage/ScriptableObject.h"

namespace engine {
class AnimatorController;
class GameObject;
}  // namespace engine

namespace spacetd {

class BountyProfile;

/// The projectile an enemy weapon fires.
struct ShipProjectileData {
  uint32_t hitLayer = 1u;  ///< the station's layer
  EDamageType damageType = EDamageType::Hit;
  float scale = 1;
  nlohmann::json parts = nlohmann::json::array();
  /// Rocket launchers fire homing rockets, with an optional blast and exhaust trail.
  bool rocket = false;
  bool addExplosionImpulse = false, addExplosionDamage = false;
  float mass = 10, impulsePowerFactor = 20, explosionRadiusFactor = 0.08f;
  float trailTime = 0, trailWidth = 0.3f;
  std::string trailColor = "#FFFFFF";
};

struct ShipEffectData {
  bool present = false;
  float life = 0.3f;
  nlohmann::json parts = nlohmann::json::array();
  /// A flat glow drawn as a sprite that keeps facing the camera.
  bool faceCamera = false;
};

/// The charging figure of a charged beam: lines from the corners of a square that meet ahead of
/// it while the figure spins, and a cross sprite that lights when they have met.
struct ShipChargeFigureData {
  bool present = false;
  float rectSize = 4, crossDistance = 4, rotationSpeed = 90;
  int laserAmount = 4;
  engine::Color color{1, 0.5f, 0.2f, 1};
  float lineWidth = 0.15f, crossSize = 3;
};

/// A beam weapon's own data: the line it draws and its rhythm.
struct ShipBeamData {
  float laserWidth = 1, initFireDelay = 1;
  bool hasCharging = false;
  float chargeTime = 1, chargePosition = 3;
  float minAttackTime = 2, maxAttackTime = 3, minCooldown = 2, maxCooldown = 4;
  float attackTime = 5, laserTime = 4;
  engine::Color color{1, 0.3f, 0.2f, 1};
  float width = 0.4f;
  nlohmann::json chargeParts = nlohmann::json::array();
  ShipChargeFigureData chargeFigure;
};

struct ShipWeaponData {
  std::string className = "BotWeapon";
  std::string name = "Weapon";
  engine::Vector3 position{0, 0, 0};
  engine::Vector3 rotation{0, 0, 0};
  float targetAngleToShoot = 10, fireDelay = 2, ammoSpeed = 40, ammoLifetime = 5;
  EAmmoScale ammoScale = EAmmoScale::None;
  float scaleFactor = 1;
  std::string shotSound;
  ShipProjectileData projectile;
  ShipEffectData hitEffect;
  /// Muzzles: in the weapon's frame for guns, in the barrel's frame for turrets.
  std::vector<engine::Vector3> spawns;
  float barrelDelayFactor = 1;
  float turningSpeed = 90;  ///< rockets: degrees per second
  // Turrets.
  EBotTurretMode turretMode = EBotTurretMode::Automatic;
  float maxUpAngle = 45, maxDownAngle = 10;
  float barrelHeight = 0.4f;  ///< the pitch pivot above the turret's base
  bool limitHeadRotation = false;
  float maxHeadAngle = 90;
  bool getInfoFromSpot = false;
  float damageMultiplier = 1;
  ETurretBaseDamage baseDamage = ETurretBaseDamage::Ship;
  int shootsAmount = 10;
  float reloadDelay = 5, randomDelay = 4;
  nlohmann::json headParts = nlohmann::json::array();
  nlohmann::json barrelParts = nlohmann::json::array();
  ShipBeamData beam;
};

/// A cube's own data: how it splits, its turning core and, for the boss, its shield, chargers
/// and healers; for the boss's children, their lines and healing.
struct ShipCubeData {
  std::string childShip;  ///< the ship asset of its fragments; empty: it does not split
  int inlineAmount = 2;
  bool hasCore = false;
  float rotationTime = 1, minRotDelay = 2, maxRotDelay = 4;
  int childsLimit = 4;
  nlohmann::json shieldParts = nlohmann::json::array();
  std::string chargerShip, healerShip;
  int chargerAmount = 6, healerAmount = 6;
  float minHpActivator = 0.2f;
  float spawnRadius = 20, shieldRadius = 20;
  engine::Color lineColor{0.4f, 0.8f, 1, 1};
  LevelAttr healPerSec;
  nlohmann::json healEffectParts = nlohmann::json::array();
};

/// The heavy death blast (and, for suiciders, the ram) a ship carries: its "explodeOnDeath" object.
struct ShipExplodeData {
  bool present = false;
  uint32_t hitLayer = 0;
  float minExplosionSize = 4, maxExplosionSize = 6;
  bool triggerDeathOnCollision = true;
  std::string targetTag = "Station";
  bool addExplosionImpulse = true, addExplosionDamage = false;
  float damageFactor = 0.5f, impulsePowerFactor = 20, explosionRadiusFactor = 0.08f;
};

/// The warp portal a ship opens in front of itself each time it is sent: its "warpIn" object.
struct ShipWarpData {
  bool present = false;
  float warpTime = 5, sizeFactor = 1;
  bool fixedSize = false;
  float warpSize = 30;
};

struct ShipColliderData {
  std::string shape = "sphere";  ///< sphere, box or capsule
  engine::Vector3 center{0, 0, 0};
  float radius = 1;
  engine::Vector3 size{1, 1, 1};
  float height = 2;
  int direction = 2;  ///< capsule axis: 0 x, 1 y, 2 z
};

class ShipPrefab : public engine::ScriptableObject {
 public:
  static constexpr int kEnemyLayer = 8;
  static constexpr const char* kEnemyTag = "Enemy";

  std::string shipName;
  std::string className = "SpaceShip";  ///< SpaceShip, FlockShip, SuicideShip, CarrierShip or a cube class
  EOwner shipType = EOwner::Fighter;
  bool speedAtStart = true;
  int scores = 10;
  float turningSpeed = 90, attackDistance = 70, attackRocketDistance = 150;
  LevelAttr hull, speed, damage, rocketDamage, accuracy;
  /// The worm's own data (its "worm" object), read when the worm is built.
  nlohmann::json worm = nlohmann::json::object();
  // Suiciders.
  float maxSpeed = 100, chargeTime = 10;
  LevelAttr acceleration, explosionDamage;
  // A carrier's hangars: the ship asset it launches ("Ships/Fighter"), how many per crossing
  // and how often, by level.
  LevelAttr shipLimit, shipLaunchDelay;
  std::string hangarShip;
  bool useFlock = false;
  engine::Vector3 leftHangar{-3, 0, 0}, rightHangar{3, 0, 0};
  float collisionDelay = 1, initLaunchDelay = 5;
  /// Above 0: the ship is pushed forward this hard every physics step (ForceForward).
  float forceForward = 0;
  ShipCubeData cube;
  ShipExplodeData explode;
  ShipWarpData warpIn;
  nlohmann::json engineGlowParts = nlohmann::json::array();

  float mass = 1, drag = 1;
  bool kinematic = false;
  std::vector<ShipColliderData> colliders;
  std::string animatorPath;  ///< the behaviour state machine, "Animators/Fighter"
  std::string model;
  engine::Vector3 modelScale{1, 1, 1};
  engine::Vector3 modelRotation{0, 0, 0};
  std::vector<ShipWeaponData> weapons;
  /// The cursor profile of the ship's target cursor; empty for none.
  std::string cursorProfile = "Cursors/Enemy";

  /// The kill reward: the shared asset named, or the one written in place; none without.
  const BountyProfile* bounty() const;

  void Load(const engine::JsonReader& reader) override;

  /// The template, built once in the template space (inactive) and kept as the prefab
  /// "Ships/" + the asset's name.
  engine::GameObject* Template() const;
  /// The template of the ship asset at `path` ("Ships/Fighter"); null (logged) when missing.
  static engine::GameObject* TemplateOf(const std::string& path);

 private:
  engine::GameObject* Build() const;

  // Other assets are held by path and looked up when a template is built, so a template built
  // after the assets were reloaded uses the reloaded ones.
  std::string bountyPath_;
  std::shared_ptr<BountyProfile> ownBounty_;  // a bounty written in place
};

}  // namespace spacetd

namespace spacetd {
/// One weapon or turret entry of a ship asset, as the "weapons" list writes it.
ShipWeaponData ReadShipWeapon(const engine::JsonReader& reader);
/// Builds a weapon or turret (a child of `root` named after it) from its data.
void AddShipWeapon(engine::GameObject* root, const ShipWeaponData& weapon, const std::string& prefix);
}  // namespace spacetd
