// SmartShip: an enemy ship of the second campaign. It attacks a module of the player's modular
// ship, joins its flock group and the round director's lists while active, spreads its damage per
// second over its turrets and pays its bounty into the round's credits and crystals when killed.
// SmartStructure is a stationary structure that switches itself off when the ship has moved far
// away and dies in a timed sequence; SmartWorm is a worm of cells that flash when hit and explode
// one after the other outward from the killing hit.
#pragma once
#include <memory>
#include <vector>

#include "core/Timer.h"
#include "enemies/SpaceShip.h"
#include "platform/engine/Routine.h"

namespace engine {
class Collider;
class Material;
}  // namespace engine

namespace spacetd {

class BotTurretBurst;
class SmartSpawner;
class StationMaterial;
class StructureExplosion;
class ZPoolerObjects;

class SmartShip : public SpaceShip {
  ENGINE_COMPONENT(SmartShip)
 public:
  /// Fleeing or dying: the turret bots leave scared ships alone.
  bool Scared = false;
  /// Damage per second of the whole ship, spread over its turrets when it is enabled.
  float baseDPS = 1;
  std::vector<engine::Ref<BotTurretBurst>> listTurrets;
  engine::Ref<SmartSpawner> spawner;
  /// Seconds this ship has spent where no turret of the player's ship can shoot it.
  float unreachedTime = 0;
  /// The share of its usual distance at which a station-keeping ship holds its post: lowered
  /// by the round director while no turret reaches the ship, so that every round can end.
  float postScale = 1;
  /// A post flip: the ship moves to the other side of the player's ship.
  int postSideFlips = 0;

  float BaseDPS() const { return baseDPS; }
  void InitSpawner(SmartSpawner* owner);
  /// Every turret below the ship, inactive ones included, in hierarchy order.
  void InitPrefabWeapons();
  /// Shares `value` among the turrets by their damage multipliers.
  void SetDPS(float value);
  /// Run once on every finished model.
  virtual void InitPrefab() {}
  virtual void ApplyMaterial(const std::shared_ptr<engine::Material>& material);

  void OnEnable() override;
  void OnDisable() override;
  void OnKilled(bool nuclear) override;
};

class SmartStructure : public SmartShip {
  ENGINE_COMPONENT(SmartStructure)
 public:
  float disableDistance = 300;
  Timer disableTimer;
  float sqrDisableDistance = 0;
  engine::Ref<StructureExplosion> structureExplosion;
  engine::Ref<StationMaterial> stationMaterial;

  void SwitchTurrets(bool on);
  void InitPrefab() override;
  /// The hull in the chapter's colours (the shared structure materials), the turrets in `material`.
  void ApplyMaterial(const std::shared_ptr<engine::Material>& material) override;
  void OnEnable() override;
  void FixedUpdate() override;
  void OnKilled(bool nuclear) override;
};

/// The flash of one worm cell when it is hit.
struct WormCellItem {
  engine::Ref<engine::GameObject> cell;
  std::shared_ptr<engine::Material> material;
  float flashDelay = 0.2f, flashFade = 0.5f;
  float flashEnd = -1, fadeEnd = -1;
  float glow = -1;

  void Init();
  void Hitted(float now);
  /// The glow at `now`; the material is written only when it changes.
  void Update(float now);
};

class SmartWorm : public SmartShip {
  ENGINE_COMPONENT(SmartWorm)
 public:
  engine::Ref<engine::Transform> raycaster;
  float raycastDistance = 2;
  uint32_t raycastMask = 0;
  std::vector<engine::Ref<engine::Collider>> listCollider;
  float flashDelay = 0.2f, flashFade = 0.5f, animationDelay = 0.2f;
  engine::GameObject* explosionPrefab = nullptr;
  float explosionSize = 2;
  float delayBetweenExplosions = 0.2f;
  float waitExplosionTime = 1;
  engine::Vector3 hitPoint{0, 0, 0}, hitNormal{0, 0, 0};
  std::vector<WormCellItem> listItems;
  /// The cell that took the last hit; -1 when the last hit was on no cell.
  int index = -1;
  Timer hitsTimer, explosionTimer;
  /// The game times of the cell explosions of this life, in order (read by tests and traces).
  std::vector<std::pair<int, float>> explosions;

  bool CheckRaycast();
  engine::Vector3 HitPoint() const { return hitPoint; }
  engine::Vector3 HitNormal() const { return hitNormal; }
  void SetScared() { Scared = true; }
  void Explode(int colliderIndex);

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;
  bool AddDamage(EOwner owner, EDamageType type, float amount, engine::Collider* hit) override;
  void OnKilled(bool nuclear) override;

 private:
  engine::Routine DoExplosion(int startIndex, int increment);
  ZPoolerObjects* pool_ = nullptr;
};

}  // namespace spacetd
