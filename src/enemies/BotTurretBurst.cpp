// BotTurretBurst.
#include "enemies/BotTurretBurst.h"

#include "core/ZBullet.h"
#include "enemies/SpaceShip.h"
#include "enemies/TurretSettings.h"
#include "platform/math/Random.h"
#include "platform/render/MeshRenderer.h"

namespace spacetd {

// Each fixed step turns the head and barrel, then tests and fires, with shootIndex_ counting
// through the burst and barrelIndex_ choosing the spawn point. The aiming step has to come first,
// since the range and angle test uses the direction it measures.
void BotTurretBurst::Awake() {
  slot_ = transform()->parent();
  if (!getInfoFromSpot) return;
  TurretSettings* spot = GetComponentInParent<TurretSettings>(true);
  if (!spot) return;
  // The spot can only tighten the pitch limits: a turret's 45 on a spot's 30 gives 30. The yaw
  // limit is taken from the spot as it is.
  maxUpAngle = engine::Mathf::Min(maxUpAngle, spot->maxUpAngle);
  maxDownAngle = engine::Mathf::Min(maxDownAngle, spot->maxDownAngle);
  limitHeadRotation = spot->limitHeadRotation;
  maxHeadAngle = spot->maxHeadAngle;
}

void BotTurretBurst::FixedUpdate() {
  AimLimits limits;
  limits.maxUpAngle = maxUpAngle;
  limits.maxDownAngle = maxDownAngle;
  limits.limitYaw = limitHeadRotation;
  limits.maxHeadAngle = maxHeadAngle;
  if (!AimHeadAndBarrel(slot_.Get(), turretBarrel.Get(), limits, angles_)) return;
  if (ReadyToShoot()) Shoot();
}

void BotTurretBurst::InitWeapon() {
  BotWeapon::InitWeapon();
  // The base call has just copied the ship's damage afresh, so the multiplier does not build up
  // over repeated enables. Custom damage ignores the multiplier.
  damage = baseDamage == ETurretBaseDamage::Custom ? customDamage_ : damage * damageMultiplier;
}

bool BotTurretBurst::CheckDistance() {
  // ReadyToShoot gets here only once the timer has run out, so rearming it spaces out failed
  // tests. When the test passes, Shoot replaces this short wait with its own.
  timerFire.Activate(kRetryDelay);
  SpaceShip* owner = ship();
  if (!owner || !owner->target) return false;
  if (turretMode == EBotTurretMode::Manual && !owner->TurretShoot) return false;
  engine::Transform* barrel = turretBarrel.Get();
  return InRangeAndAngle(barrel ? barrel->forward() : transform()->forward());
}

void BotTurretBurst::Shoot() {
  if (shootIndex_ < shootsAmount) {
    timerFire.Activate(fireDelay);
    ++shootIndex_;
  } else {
    timerFire.Activate(reloadDelay + randomDelay * engine::Random::Value());
    shootIndex_ = 0;
  }
  engine::Vector3 position = transform()->position();
  if (!ammoSpawn.empty()) {
    // The index is checked again before use in case the list has become shorter. It is not reset
    // between bursts, so the next burst goes on with the next barrel. An empty entry still takes
    // its turn, firing from the turret's own position.
    if (barrelIndex_ >= static_cast<int>(ammoSpawn.size())) barrelIndex_ = 0;
    if (engine::Transform* spawn = ammoSpawn[static_cast<size_t>(barrelIndex_)].Get()) position = spawn->position();
    barrelIndex_ = (barrelIndex_ + 1) % static_cast<int>(ammoSpawn.size());
  }
  CreateAmmo(position);
  PlayShotSound(transform()->position());
}

void BotTurretBurst::CreateAmmo(const engine::Vector3& position) {
  ZBullet* bullet = TakeProjectile(true);
  if (!bullet) return;
  engine::Transform* barrel = turretBarrel.Get();
  Launch(*bullet, position, Spread(barrel ? barrel->rotation() : transform()->rotation()));
}

void BotTurretBurst::SetDPS(float dps) {
  // A burst of no shots would divide by zero; it deals its damage as one shot.
  float shots = static_cast<float>(shootsAmount > 0 ? shootsAmount : 1);
  customDamage_ = (reloadDelay + fireDelay * static_cast<float>(shootsAmount) + randomDelay * 0.5f) * dps / shots;
}

void BotTurretBurst::ApplySkin(const std::shared_ptr<engine::Material>& material) {
  for (engine::MeshRenderer* mesh : GetComponentsInChildren<engine::MeshRenderer>(true)) mesh->SetSharedMaterial(material);
}

}  // namespace spacetd
