// ExplodeOnDeath: the heavy blast of a ship. A suicide ship that touches an object whose root is
// tagged "Station" hits it with its explosion damage and switches itself off (a ram pays no
// reward). When the ship dies or rams it leaves a dissolving copy in a big explosion and can push
// (and damage) everything around it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace engine {
class Rigidbody;
}

namespace spacetd {

class DissolveItem;
class DissolvePool;
class SpaceShip;
class SuicideShip;
class ZHealth;

/// One ram: the ship that rammed, the health it hit and what that health read before and after.
struct RamReport {
  const SpaceShip* ship = nullptr;
  const ZHealth* target = nullptr;
  float damage = 0, healthBefore = 0, healthAfter = 0;
  engine::Vector3 position{0, 0, 0};  ///< where the ship was when it struck
};
using OnRamHandler = engine::Event<const RamReport&>;

class ExplodeOnDeath : public engine::Component {
  ENGINE_COMPONENT(ExplodeOnDeath)
 public:
  ExplodeOnDeath() = default;
  ExplodeOnDeath(const ExplodeOnDeath& other);

  uint32_t hitLayer = 0;
  float minExplosionSize = 4, maxExplosionSize = 6;
  bool triggerDeathOnCollision = true;
  std::string targetTag = "Station";
  bool addExplosionImpulse = true;
  bool addExplosionDamage = false;
  /// Blast damage at the centre = own maximum health times this.
  float damageFactor = 0.5f;
  bool showGizmoRadius = false;
  /// Push = own mass times this.
  float impulsePowerFactor = 20;
  /// Radius = own mass times this.
  float explosionRadiusFactor = 0.08f;

  /// Raised after each ram has hit its target.
  static OnRamHandler OnRam;

  bool collided() const { return collided_; }
  /// Colliders the last blast reached.
  int lastBlastReach() const { return lastBlastReach_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void Ram(engine::GameObject* other);

  engine::Ref<ZHealth> owner_;
  engine::Ref<SpaceShip> ship_;
  engine::Ref<SuicideShip> suicider_;
  engine::Ref<engine::Rigidbody> rb_;
  DissolvePool* dissolvePool_ = nullptr;
  bool collided_ = false;
  int lastBlastReach_ = 0;
};

}  // namespace spacetd
