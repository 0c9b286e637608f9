// ZBullet.
#include "core/ZBullet.h"

#include "core/PlayerEconomy.h"
#include "core/PlayerStats.h"
#include "core/ZHealth.h"
#include "core/AmmoData.h"
#include "platform/engine/Time.h"

namespace spacetd {

// Flies a projectile in a straight line from activation to its end. Speed, lifetime and
// orientation must be set before the object is activated, because the step, ray length and
// velocity are computed once here: speed 10 with a 0.02 s fixed step gives a step of 0.2 and a ray
// of 0.3. FixedUpdate then casts, handles a hit and moves, while Life ends the flight on timeout.
// With a disableDelay, the object stays active but hidden until the timer runs out.
void ZBullet::OnEnable() {
  deltaDist = speed * engine::Time::fixedDeltaTime();
  rayDist = 1.5f * deltaDist;
  ammoEnabled = true;
  velocity = transform()->forward() * deltaDist;
  if (disableDelay > 0) ShowMesh(true);
  StartRoutine(Life());
}

engine::Routine ZBullet::Life() {
  co_await engine::Wait::Seconds(lifeTime);
  Destroy();
}

void ZBullet::Destroy() {
  if (ammoData) {
    ammoData->Remove(false);
    // Dropping the reference keeps a repeated call from removing the entry twice.
    ammoData.reset();
  }
  if (disableDelay > 0) {
    ammoEnabled = false;
    timer.Activate(disableDelay);
    ShowMesh(false);
  } else {
    gameObject()->SetActive(false);
  }
}

bool ZBullet::CastAhead(float distance, engine::RaycastResult& result) const {
  const engine::Transform& t = *transform();
  // Trigger volumes are zones, not hulls: projectiles fly through them.
  return engine::Physics::Raycast(t.position(), t.forward(), result, distance, hitLayer,
                                  engine::QueryTriggerInteraction::Ignore);
}

void ZBullet::StopAt(const engine::Vector3& point) {
  if (disableDelay > 0) {
    ammoEnabled = false;
    timer.Activate(disableDelay);
    ShowMesh(false);
    transform()->SetPosition(point);
    // FixedUpdate still calls Move after a hit, so a zero velocity is what holds the projectile at
    // this point.
    velocity = engine::Vector3(0, 0, 0);
  } else {
    gameObject()->SetActive(false);
  }
}

void ZBullet::ShowHitEffect(const engine::Vector3& point, bool syncScale) {
  ZPoolerObjects* pool = poolHitEffect.Get();
  if (!pool) return;
  engine::GameObject* effect = pool->GetPooledObject();
  if (!effect) return;
  effect->transform().SetPositionAndRotation(point, transform()->rotation());
  if (syncScale) effect->transform().SetLocalScale(transform()->localScale());
  effect->SetActive(true);
}

bool ZBullet::PassesSideRule(const engine::Collider& collider) const {
  // True when both sides agree: player against the enemy tag, or non-player against anything
  // without it.
  return (DamageOwner == EOwner::Player) == collider.CompareTag(kEnemyTag);
}

ZHealth* ZBullet::RootHealth(const engine::RaycastResult& result) {
  engine::Transform* root = result.root();
  return root ? root->gameObject()->GetComponent<ZHealth>() : nullptr;
}

void ZBullet::FixedUpdate() {
  if (!ammoEnabled) {
    if (timer.IsFinished()) gameObject()->SetActive(false);
    return;
  }
  engine::RaycastResult hit;
  if (CastAhead(rayDist, hit) && hit.gameObject() != owner.Get()) {
    engine::Collider* collider = hit.collider;
    StopAt(hit.point);
    ShowHitEffect(hit.point, SyncHitScale);
    // Runs for whatever was struck, before the side rule, as does the hit effect; only damage
    // depends on the side.
    Hitted(collider);
    if (PassesSideRule(*collider)) {
      ZHealth* health = RootHealth(hit);
      h = health;
      if (health) {
        killed = health->AddDamage(DamageOwner, damageType, damage, collider);
        if (DamageOwner == EOwner::Player) PlayerHitted(killed, health);
      }
    }
  }
  Move();
}

// The global hit count rises even without playerStats. Three hits with the last one killing add 3
// ammoHits, 1 kill and the target's score once.
void ZBullet::PlayerHitted(bool killedTarget, ZHealth* target) {
  ++PlayerEconomy::AmmoHits;
  if (!playerStats) return;
  ++playerStats->ammoHits;
  if (!killedTarget) return;
  ++playerStats->kills;
  playerStats->AddScores(target->GetScores());
}

}  // namespace spacetd
