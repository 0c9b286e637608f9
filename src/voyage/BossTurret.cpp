// BossTurret.
#include "voyage/BossTurret.h"

#include <algorithm>

#include "core/SfxManager.h"
#include "core/SoundManager.h"
#include "core/ZBullet.h"
#include "core/ZPoolerObjects.h"
#include "core/ZRocket.h"
#include "enemies/SpaceShip.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"
#include "voyage/BossShip.h"

namespace spacetd {

// Aims a boss module's gun and fires pooled bullets in bursts. Waking finds the bullet and
// hit-effect pools and the boss ship above it; enabling restarts the burst and picks a target.
// After that each physics step renews the line-of-fire check when it is due, turns head and barrel
// toward the target, and shoots once the check, the fire timer and the aim angle all agree. Damage
// and owner are read from the boss ship at each shot.
void BossTurret::Awake() {
  SfxManager* registry = SfxManager::GetInstance();
  if (registry && bulletPrefab) pool_ = registry->GetPool(bulletPrefab.Get(), 0, true);
  if (registry && hitPrefab) hitPool_ = registry->GetPool(hitPrefab.Get(), 0, true);
  boss = GetComponentInParent<AuroraBossShip>(true);
}

void BossTurret::OnEnable() {
  // A random share of the reload keeps turrets that are enabled together from firing in step.
  fireTimer.Activate(engine::Random::Value() * reloadDelay);
  raycastTimer.Activate(engine::Random::Value() * raycastDelay);
  // Holds fire until the first line-of-fire check has passed.
  raycastOk = false;
  shootIndex = 0;
  PickTarget();
}

void BossTurret::PickTarget() { target = SpaceShip::RandomEntry(SpaceShip::ModeTargets()); }

engine::Vector3 BossTurret::Limit(engine::Vector3 aim) const {
  aim.x = engine::Mathf::NormalizeAngle360(aim.x);
  aim.y = engine::Mathf::NormalizeAngle360(aim.y);
  if (limitAngleY) aim.y = aim.y <= 180 ? std::min(aim.y, maxAngleY) : std::max(aim.y, 360 - maxAngleY);
  // With limits of 45 and -20, a pitch of 30 is cut to 20 and a pitch of 300 is raised to 315.
  aim.x = aim.x <= 180 ? std::min(aim.x, -minAngleX) : std::max(aim.x, 360 - maxAngleX);
  return aim;
}

bool BossTurret::ReadyToShoot() const {
  if (!raycastOk || !fireTimer.IsFinished()) return false;
  engine::Transform* muzzle = barrel ? barrel.Get() : transform();
  engine::Transform* aimed = target.Get();
  engine::Vector3 forward = muzzle->forward();
  engine::Vector3 toTarget = aimed ? aimed->position() - muzzle->position() : engine::Vector3(0, 0, 0);
  // A zero vector has no direction to measure, so it counts as perfect aim and passes for a
  // positive limit.
  if (engine::Vec3::SqrMagnitude(forward) == 0 || engine::Vec3::SqrMagnitude(toTarget) == 0) return targetAngleToShoot > 0;
  return engine::Vec3::Angle(forward, toTarget) < targetAngleToShoot;
}

void BossTurret::FixedUpdate() {
  engine::Transform* muzzle = barrel ? barrel.Get() : transform();
  if (raycastTimer.IsFinished()) {
    engine::RaycastResult hit;
    // The ray follows the barrel's present direction, not the line to the target, and its result
    // stands until the next check.
    raycastOk = !engine::Physics::Raycast(muzzle->position(), muzzle->forward(), hit, hitDistance, hitLayer);
    raycastTimer.Activate(raycastDelay);
    if (!raycastOk) PickTarget();
  }
  engine::Transform* aimed = target.Get();
  if (!aimed) return;
  // Taking out the turret's own rotation leaves angles relative to its base, which is the frame
  // the limits apply in.
  engine::Quaternion rot = engine::Quat::Inverse(transform()->rotation()) *
                           engine::Quat::LookRotation(aimed->position() - muzzle->position(), transform()->up());
  angles = Limit(engine::Quat::EulerAngles(rot));
  // This is a Slerp fraction, so the turn eases out: with a 0.02 s step and speed 5, each step
  // covers a tenth of the angle left.
  float step = engine::Time::fixedDeltaTime() * rotateSpeed;
  if (engine::Transform* yaw = head.Get())
    yaw->SetLocalRotation(engine::Quat::Slerp(yaw->localRotation(), engine::Quat::Euler(0, angles.y, 0), step));
  if (engine::Transform* pitch = barrel.Get())
    pitch->SetLocalRotation(engine::Quat::Slerp(pitch->localRotation(), engine::Quat::Euler(angles.x, 0, 0), step));
  if (ReadyToShoot()) Shoot();
}

void BossTurret::Shoot() {
  // With `shootsAmount` 2, the first and second shots are followed by `fireDelay` and the third by
  // the reload.
  if (shootIndex < shootsAmount) {
    fireTimer.Activate(fireDelay);
    ++shootIndex;
  } else {
    fireTimer.Activate(reloadDelay + engine::Random::Value() * addRandomDelay);
    shootIndex = 0;
  }
  ++shots;
  CreateProjectile();
  if (!shotSoundClip.empty())
    if (SoundManager* sound = SoundManager::GetInstance()) sound->Play3D(transform()->position(), shotSoundClip, 0);
}

void BossTurret::CreateProjectile() {
  ZPoolerObjects* pool = pool_.Get();
  engine::GameObject* shot = pool ? pool->GetPooledObject() : nullptr;
  ZBullet* bullet = shot ? shot->GetComponent<ZBullet>() : nullptr;
  if (!bullet) return;
  engine::Transform* muzzle = barrel ? barrel.Get() : transform();
  engine::Vector3 at = muzzle->position();
  if (!ammoSpawn.empty()) {
    barrelIndex %= ammoSpawn.size();
    if (engine::Transform* spawn = ammoSpawn[barrelIndex].Get()) at = spawn->position();
    barrelIndex = (barrelIndex + 1) % ammoSpawn.size();
  }
  engine::Quaternion rotation = muzzle->rotation();
  // The value is the full width of the spread in degrees: 10 turns a shot by up to 5 either way in
  // pitch and yaw.
  if (accuracy != 0)
    rotation = rotation * engine::Quat::Euler(engine::Random::Range(-0.5f, 0.5f) * accuracy, engine::Random::Range(-0.5f, 0.5f) * accuracy, 0);
  bullet->transform()->SetPositionAndRotation(at, rotation);
  bullet->speed = ammoSpeed;
  bullet->lifeTime = ammoLifetime;
  AuroraBossShip* owner = boss.Get();
  bullet->damage = (owner ? owner->Damage : 0) * damageMultiplier;
  bullet->poolHitEffect = hitPool_.Get();
  bullet->owner = owner ? owner->gameObject() : nullptr;
  bullet->DamageOwner = EOwner::Boss;
  // A homing shot steers to what the turret aims at.
  if (auto* rocket = dynamic_cast<ZRocket*>(bullet)) rocket->target = target.Get();
  // Activated last, so whatever runs on enabling finds the position, damage and owner already set.
  shot->SetActive(true);
}

}  // namespace spacetd
