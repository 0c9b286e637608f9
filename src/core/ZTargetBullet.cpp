// ZTargetBullet.
#include "core/ZTargetBullet.h"

#include "core/ZHealth.h"

namespace spacetd {

void ZTargetBullet::FixedUpdate() {
  // A shot that is no longer enabled neither moves nor hits; it only waits for its timer before it
  // is deactivated.
  if (!ammoEnabled) {
    if (timer.IsFinished()) gameObject()->SetActive(false);
    return;
  }
  engine::RaycastResult ahead;
  if (CastAhead(deltaDist, ahead) && ahead.root()->gameObject()->CompareTag(hitTag)) {
    engine::Collider* collider = ahead.collider;
    StopAt(ahead.point);
    ShowHitEffect(ahead.point, false);
    Hitted(collider);
    // The shot has already stopped by now, so a tagged root without health still ends its flight.
    if (ZHealth* health = RootHealth(ahead)) health->AddDamage(DamageOwner, damageType, damage, nullptr);
  }
  Move();
}

}  // namespace spacetd
