// ExplosionBlast.
#include "enemies/ExplosionBlast.h"

#include <algorithm>

#include "core/ZHealth.h"
#include "platform/physics/Physics.h"

namespace spacetd {

// Pushes the bodies in a sphere and hurts those with health, by a share that shrinks with
// distance. For mass 50 and radiusFactor 0.08 the radius is 4, so damage 100 at distance 1 gives
// 75. A radius of zero or less gives no damage and avoids the division.
float ExplosionBlast::DamageAt(float distance) const {
  const float radius = Radius();
  if (!(radius > 0)) return 0;
  return damage * (1.0f - std::min(distance / radius, 1.0f));
}

int ExplosionBlast::Apply() const {
  const float radius = Radius();
  int reached = 0;
  for (engine::Collider* collider : engine::Physics::OverlapSphere(center, radius, layerMask)) {
    engine::Rigidbody* body = collider->attachedRigidbody();
    if (!body || body == ownBody) continue;
    ++reached;
    body->AddExplosionForce(Force(), center, radius, 0, engine::EForceMode::Impulse);
    if (damage <= 0) continue;
    if (auto* health = body->gameObject()->GetComponent<ZHealth>()) {
      // Distance runs to the body's position, not to the collider that was hit. A large body can
      // touch the sphere with its position outside it; the clamp in DamageAt then gives 0.
      const float d = engine::Vec3::Distance(center, body->transform()->position());
      health->AddDamage(shipType, EDamageType::Explosion, DamageAt(d), nullptr);
    }
  }
  return reached;
}

}  // namespace spacetd
