// ExplodeOnDeath.
#include "enemies/ExplodeOnDeath.h"

#include "core/ZBoozinga.h"
#include "core/ZHealth.h"
#include "enemies/DissolveManager.h"
#include "enemies/ExplosionBlast.h"
#include "enemies/SuicideShip.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"

namespace spacetd {

// Turns the switching off of a ship into its blast. Ram handles both collisions and triggers: it
// damages the target, marks the ship as collided and deactivates it. OnDisable then runs, and goes
// on only for a ship that rammed or whose health is used up, so one put away alive leaves no
// explosion. Copies take the settings alone; Awake finds the parts again on the new object.
ExplodeOnDeath::ExplodeOnDeath(const ExplodeOnDeath& other)
    : engine::Component(other),
      hitLayer(other.hitLayer),
      minExplosionSize(other.minExplosionSize),
      maxExplosionSize(other.maxExplosionSize),
      triggerDeathOnCollision(other.triggerDeathOnCollision),
      targetTag(other.targetTag),
      addExplosionImpulse(other.addExplosionImpulse),
      addExplosionDamage(other.addExplosionDamage),
      damageFactor(other.damageFactor),
      showGizmoRadius(other.showGizmoRadius),
      impulsePowerFactor(other.impulsePowerFactor),
      explosionRadiusFactor(other.explosionRadiusFactor) {}

void ExplodeOnDeath::Awake() {
  rb_ = GetComponent<engine::Rigidbody>();
  if (DissolveManager* manager = DissolveManager::GetInstance()) dissolvePool_ = manager->GetDummyDissolve();
  owner_ = GetComponent<ZHealth>();
  ship_ = GetComponent<SpaceShip>();
  // Stays null when ramming is off or the health component is not a SuicideShip, and Ram then does
  // nothing.
  if (triggerDeathOnCollision) suicider_ = dynamic_cast<SuicideShip*>(owner_.Get());
}

// A pooled ship comes back through here. With the flag left set it could not ram again, and any
// later switch-off would explode.
void ExplodeOnDeath::OnEnable() { collided_ = false; }

void ExplodeOnDeath::OnCollisionEnter(const engine::Collision& collision) { Ram(collision.gameObject); }

void ExplodeOnDeath::OnTriggerEnter(engine::Collider& other) { Ram(other.gameObject()); }

OnRamHandler ExplodeOnDeath::OnRam;

void ExplodeOnDeath::Ram(engine::GameObject* other) {
  if (!triggerDeathOnCollision || !other || collided_ || !gameObject()->activeInHierarchy()) return;
  // The tag is read from the root, so touching any child collider of the target counts.
  engine::GameObject* root = other->root();
  if (!root || root->tag() != targetTag) return;
  // Only a suicide ship carries a ram damage; any other ship touching the target just bumps it.
  SuicideShip* suicider = suicider_.Get();
  if (!suicider) return;
  if (auto* health = root->GetComponent<ZHealth>()) {
    // Health is read before AddDamage and again after it, so listeners can see what the hit really
    // took.
    RamReport report{suicider, health, suicider->ExplosionDamage, health->CurrentHealth(), 0, transform()->position()};
    health->AddDamage(suicider->shipType, EDamageType::Explosion, suicider->ExplosionDamage, nullptr);
    report.healthAfter = health->CurrentHealth();
    OnRam.Invoke(report);
  }
  // Must come before SetActive: OnDisable reads this flag, and a ramming ship may still have
  // health left.
  collided_ = true;
  gameObject()->SetActive(false);
}

void ExplodeOnDeath::OnDisable() {
  if (engine::World::isQuitting()) return;
  ZHealth* owner = owner_.Get();
  if (!collided_ && (!owner || owner->CurrentHealth() > 0)) return;
  engine::Transform* parent = nullptr;
  if (dissolvePool_)
    if (DissolveItem* copy = dissolvePool_->ActivateDummy(*transform(), rb_.Get(), 3.0f)) parent = copy->transform.Get();
  // With no dissolving copy the parent stays null and the explosion still plays at the ship's
  // position.
  ZBoozinga::ActivateBigBoom(transform()->position(), minExplosionSize, maxExplosionSize, parent);
  if (!addExplosionImpulse) return;
  ExplosionBlast blast;
  blast.center = transform()->position();
  blast.mass = rb_ ? rb_->mass : 1.0f;
  blast.radiusFactor = explosionRadiusFactor;
  blast.powerFactor = impulsePowerFactor;
  blast.layerMask = hitLayer;
  blast.ownBody = rb_.Get();
  // With maxHealth 200 and damageFactor 0.5 the centre takes 100. Without the damage option or an
  // owner it is 0, and the blast only pushes.
  blast.damage = addExplosionDamage && owner ? owner->maxHealth * damageFactor : 0.0f;
  SpaceShip* ship = ship_.Get();
  blast.shipType = ship ? ship->shipType : EOwner::Suicider;
  lastBlastReach_ = blast.Apply();
}

}  // namespace spacetd
