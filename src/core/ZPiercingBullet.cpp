// ZPiercingBullet.
#include "core/ZPiercingBullet.h"

#include <algorithm>

#include "core/PlayerEconomy.h"
#include "core/PlayerStats.h"
#include "core/ZHealth.h"

namespace spacetd {

void ZPiercingBullet::OnEnable() {
  ZBullet::OnEnable();
  hittedList.clear();
}

// Comparing roots makes several colliders of one target count as one target, however many steps
// the bullet spends inside it.
bool ZPiercingBullet::AlreadyHit(const engine::Transform* root) const {
  return std::any_of(hittedList.begin(), hittedList.end(), [root](const auto& r) { return r.Get() == root; });
}

void ZPiercingBullet::FixedUpdate() {
  engine::RaycastResult ahead;
  if (CastAhead(rayDist, ahead) && ahead.gameObject() != owner.Get()) {
    engine::Collider* collider = ahead.collider;
    ShowHitEffect(ahead.point, false);
    Hitted(collider);
    // A collider that fails the side rule ends the flight; one that passes lets the bullet go on,
    // damaged or not.
    if (!PassesSideRule(*collider)) {
      gameObject()->SetActive(false);
    } else if (ZHealth* health = RootHealth(ahead); health && !AlreadyHit(ahead.root())) {
      h = health;
      killed = health->AddDamage(DamageOwner, damageType, damage, collider);
      // This must run before the root is added below, because PlayerHitted takes an empty
      // hittedList to mean the first target.
      if (DamageOwner == EOwner::Player) PlayerHitted(killed, health);
      hittedList.push_back(ahead.root());
      // With the default reduction of 0.33, a damage of 100 deals 100, then 67, then about 44.9.
      damage = (1.0f - damageReduction) * damage;
    }
  }
  Move();
}

void ZPiercingBullet::PlayerHitted(bool killedTarget, ZHealth* target) {
  bool first = hittedList.empty();
  if (first) ++PlayerEconomy::AmmoHits;
  if (!playerStats) return;
  if (first) ++playerStats->ammoHits;
  if (!killedTarget) return;
  ++playerStats->kills;
  playerStats->AddScores(target->GetScores());
}

}  // namespace spacetd
