// ZBullet: the base of every projectile. A pooled object that the weapon places at a muzzle,
// fills and activates; it flies a fixed distance per fixed step, looks one and a half steps
// ahead with a ray, and on a hit shows the hit effect, hurts the struck combatant under the
// side rule, counts the player's hit and ends by deactivation, which returns it to its pool.
#pragma once
#include <cstdint>
#include <memory>

#include "core/EDamageType.h"
#include "core/EOwner.h"
#include "core/Timer.h"
#include "core/ZPoolerObjects.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Physics.h"

namespace spacetd {

class AmmoData;
class PlayerStats;
class ZHealth;

class ZBullet : public engine::Component {
  ENGINE_COMPONENT(ZBullet)
 public:
  /// The tag of the enemy side: a player's projectile hurts only these, an enemy's all others.
  static constexpr const char* kEnemyTag = "Enemy";

  // [SECTION] Designer data, and what the weapon sets before each activation
  uint32_t hitLayer = engine::Physics::DefaultRaycastLayers;
  EDamageType damageType = EDamageType::Hit;
  /// The firing combatant; a ray hit on exactly this object is ignored.
  engine::Ref<engine::GameObject> owner;
  float lifeTime = 5;
  float speed = 10;
  float damage = 50;
  engine::Ref<ZPoolerObjects> poolHitEffect;
  EOwner DamageOwner = EOwner::Player;
  std::shared_ptr<PlayerStats> playerStats;
  std::shared_ptr<AmmoData> ammoData;
  /// Rockets follow the target reported by the match's projectile registry.
  bool UseAmmoManager = false;
  /// The hit effect takes this projectile's scale.
  bool SyncHitScale = false;
  /// Seconds the projectile lingers, hidden, after a hit or at the end of its life; 0 ends it at once.
  float disableDelay = 0;

  // [SECTION] Flight state
  engine::Vector3 velocity{0, 0, 0};  ///< displacement per fixed step
  float deltaDist = 0;
  float rayDist = 0;
  bool ammoEnabled = true;
  bool killed = false;
  Timer timer;
  /// The last health hit.
  engine::Ref<ZHealth> h;

  /// Ends the projectile: out of the match registry, then lingering or deactivated.
  void Destroy();
  virtual void PlayerHitted(bool killedTarget, ZHealth* target);

  void OnEnable() override;
  void FixedUpdate() override;

 protected:
  virtual void Hitted(engine::Collider* collider) { (void)collider; }
  virtual void ShowMesh(bool show) { (void)show; }
  /// The ray ahead of the projectile; false when it meets nothing.
  bool CastAhead(float distance, engine::RaycastResult& result) const;
  /// Stops at the hit: lingering at the hit point, or deactivated at once.
  void StopAt(const engine::Vector3& point);
  void ShowHitEffect(const engine::Vector3& point, bool syncScale);
  /// Whether this projectile's side may hurt what the collider belongs to.
  bool PassesSideRule(const engine::Collider& collider) const;
  /// The health component at the root of the struck object's hierarchy.
  static ZHealth* RootHealth(const engine::RaycastResult& result);
  void Move() { transform()->SetPosition(transform()->position() + velocity); }

 private:
  engine::Routine Life();
};

}  // namespace spacetd
