// ZRocket: a homing projectile. It turns toward its target at a limited rate, picks a new target
// when it loses one, and on a hit may push nearby bodies away and deal blast damage that falls
// off with distance.
#pragma once
#include <vector>

#include "core/ZBullet.h"
#include "platform/render/TrailRenderer.h"

namespace spacetd {

class ZTurretSystem;
class ZWeaponRocket;

class ZRocket : public ZBullet {
  ENGINE_COMPONENT(ZRocket)
 public:
  engine::Ref<engine::Component> IneBotRef;  ///< the match bot (IneBot) whose target it chases
  engine::Ref<engine::Transform> target;
  engine::Ref<ZWeaponRocket> Weapon;
  float torque = 20;  ///< degrees per second
  engine::Ref<ZTurretSystem> turret;
  bool addExplosionImpulse = false;
  bool addExplosionDamage = false;
  float mass = 10;
  float impulsePowerFactor = 20;
  float explosionRadiusFactor = 0.08f;
  std::vector<engine::Ref<engine::TrailRenderer>> trails;
  float expForce = 0;
  float expRadius = 0;

  /// Turns `rotation` toward looking at `to` from `from`, by at most `maxDegrees`.
  static engine::Quaternion TurnToward(const engine::Quaternion& rotation, const engine::Vector3& from,
                                       const engine::Vector3& to, float maxDegrees);

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

 protected:
  void Hitted(engine::Collider* collider) override;
  void ShowMesh(bool show) override;
  /// The blast: pushes bodies within the radius and, when damaging, hurts each body once with a
  /// share falling off to zero at the radius. A player's blast hurts only the enemy side.
  void Blast(engine::Collider* collider, bool damaging);

 private:
  void PickTarget();
};

}  // namespace spacetd
