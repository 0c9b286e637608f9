// ZRocket.
#include "core/ZRocket.h"

#include <algorithm>
#include <unordered_set>

#include "core/BattleHub.h"
#include "core/CursorUI.h"
#include "core/PlayerStats.h"
#include "core/ZHealth.h"
#include "core/ZTurretSystem.h"
#include "core/AmmoData.h"
#include "core/BotPurse.h"
#include "core/NetShipRegistry.h"
#include "core/ZWeaponRocket.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace spacetd {

engine::Quaternion ZRocket::TurnToward(const engine::Quaternion& rotation, const engine::Vector3& from,
                                       const engine::Vector3& to, float maxDegrees) {
  engine::Vector3 look = to - from;
  // Equal points give no direction to look in, so the rotation is kept.
  if (engine::Vec3::SqrMagnitude(look) <= 0) return rotation;
  // The rocket's own up axis is the reference, so it does not roll toward the world's up while
  // turning.
  engine::Quaternion wanted = engine::Quat::LookRotation(look, rotation * engine::Vec3::Up);
  return engine::Quat::RotateTowards(rotation, wanted, maxDegrees);
}

void ZRocket::Awake() {
  trails.clear();
  for (engine::TrailRenderer* trail : GetComponentsInChildren<engine::TrailRenderer>(true)) trails.push_back(trail);
  // A rocket that hit lingers, hidden, until its trail has faded.
  if (!trails.empty() && trails.front()) disableDelay = trails.front()->time;
  // Both values are fixed here from the mass: the defaults give an impulse of 20 * 10 = 200 and a
  // radius of 0.08 * 10 = 0.8. Later changes to mass or the factors do not reach them.
  expForce = impulsePowerFactor * mass;
  expRadius = explosionRadiusFactor * mass;
}

void ZRocket::OnEnable() {
  ZBullet::OnEnable();
  // Without this a reused rocket would draw a streak from where its last flight ended to its new
  // start.
  for (auto& trail : trails)
    if (engine::TrailRenderer* t = trail.Get()) t->Clear();
}

void ZRocket::ShowMesh(bool show) {
  for (engine::MeshRenderer* mesh : GetComponentsInChildren<engine::MeshRenderer>(true)) mesh->SetEnabled(show);
}

// The sources are tried in order: bot, launcher's reported ship, net turret, aim cursor. The first
// two return even when they yield no target; a net turret without an active target falls through
// to the cursor.
void ZRocket::PickTarget() {
  target = nullptr;
  if (auto* bot = dynamic_cast<const BotPurse*>(IneBotRef.Get())) {
    target = bot->TargetTransform;
    return;
  }
  // A rocket flown for another player follows the ship that player reports aiming at.
  if (ammoData && UseAmmoManager) {
    ZWeaponRocket* launcher = Weapon.Get();
    NetShipRegistry* ships = NetShipRegistry::Instance();
    if (launcher && ships && launcher->AimShipId != ZWeapon::kNoShip) target = ships->GetShipById(launcher->AimShipId);
    return;
  }
  if (turret && turret->track == TTrack::net) {
    engine::GameObject* aimed = turret->target.Get();
    if (aimed && aimed->activeInHierarchy()) {
      target = &aimed->transform();
      return;
    }
  }
  if (PredictCursorUI* marker = BattleHub::aimCursor.Get())
    if (marker->gameObject()->activeInHierarchy()) target = marker->owner;
}

void ZRocket::FixedUpdate() {
  if (ammoEnabled) {
    engine::Transform* chased = target.Get();
    if (chased && chased->gameObject()->activeInHierarchy()) {
      engine::Transform& t = *transform();
      // The default torque of 20 at a 0.02 s step allows 0.4 degrees per step. The velocity is
      // then set along the new forward axis, so the course follows the nose.
      t.SetRotation(TurnToward(t.rotation(), t.position(), chased->position(), torque * engine::Time::fixedDeltaTime()));
      velocity = t.forward() * deltaDist;
    } else {
      // Picking uses up this step: the rocket flies straight on and starts turning at the next
      // one.
      PickTarget();
    }
  }
  ZBullet::FixedUpdate();
}

void ZRocket::Hitted(engine::Collider* collider) {
  if (ammoData) {
    ammoData->Remove(true);
    // Dropping the handle makes sure the ammo entry is removed once, even if Hitted runs again.
    ammoData.reset();
  }
  // The damage flag has an effect only together with the impulse flag.
  if (addExplosionImpulse) Blast(collider, addExplosionDamage);
}

void ZRocket::Blast(engine::Collider* collider, bool damaging) {
  engine::Rigidbody* struck = collider ? collider->attachedRigidbody() : nullptr;
  engine::Vector3 centre = transform()->position();
  // A body with several colliders in range is pushed and hurt once.
  std::unordered_set<const engine::Rigidbody*> done;
  for (engine::Collider* near : engine::Physics::OverlapSphere(centre, expRadius, hitLayer)) {
    engine::Rigidbody* body = near->attachedRigidbody();
    // The body struck directly is left out of the radial push and the blast damage; it gets one
    // push along the flight direction after the loop.
    if (!body || body == struck || !done.insert(body).second) continue;
    body->AddExplosionForce(expForce, centre, expRadius, 0, engine::EForceMode::Impulse);
    // The push comes before the damage checks, so bodies that the blast may not hurt are still
    // pushed.
    if (!damaging) continue;
    ZHealth* health = body->gameObject()->GetComponent<ZHealth>();
    if (!health) continue;
    // The player's own station and turrets are never hurt by the player's blasts.
    if (DamageOwner == EOwner::Player && !body->gameObject()->CompareTag(kEnemyTag)) continue;
    float distance = engine::Vec3::Distance(centre, body->transform()->position());
    // With a radius of 0.8, a body 0.2 away takes 1 - 0.25 = 0.75 of the damage. The distance runs
    // to the body's position, so a large body whose collider reaches in but whose position lies
    // outside takes a share of 0.
    float share = 1.0f - std::min(expRadius > 0 ? distance / expRadius : 1.0f, 1.0f);
    bool killedByBlast = health->AddDamage(DamageOwner, damageType, damage * share, nullptr);
    if (killedByBlast && playerStats) {
      ++playerStats->kills;
      playerStats->AddScores(health->GetScores());
    }
  }
  if (struck) struck->AddForceAtPosition(transform()->forward() * expForce, centre, engine::EForceMode::Impulse);
}

}  // namespace spacetd
