// BotWeapon.
#include "enemies/BotWeapon.h"

#include "core/SfxManager.h"
#include "core/SoundManager.h"
#include "core/ZBullet.h"
#include "enemies/SpaceShip.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/math/Random.h"

namespace spacetd {

// Runs a gun from enabling to launch. OnEnable binds the ship and pools and copies the ship's
// values; CheckDistance then measures the direction to the target into dist_, and Shoot restarts
// the timer and sends a pooled projectile along it. Subclasses replace single steps but share
// dist_, so it has to be measured before a range test or a shot that uses it.
SpaceShip* BotWeapon::ship() const { return ship_.Get(); }
ZPoolerObjects* BotWeapon::pooler() const { return pooler_.Get(); }

BotWeapon::~BotWeapon() { ++destroyed_; }

void BotWeapon::OnEnable() {
  InitWeapon();
  // Squared only after InitWeapon, which is virtual and may replace the range, as the rocket
  // launcher does.
  sqrDist_ = attackDistance * attackDistance;
  engine::Vector3 shipScale = ship_ ? ship_->transform()->localScale() : engine::Vector3(1, 1, 1);
  float templateScale = ammoPrefab ? ammoPrefab->transform().localScale().x : 1.0f;
  // Only the template's x scale counts, so its proportions are not kept. A ship scale of 2, factor
  // 1.5 and template 0.5 give 1.5 on each axis.
  ammoScaleV_ = shipScale * (scaleFactor * templateScale);
}

void BotWeapon::InitWeapon() {
  // The ship and pools are looked up until a ship is found, then kept. Later enables only refresh
  // the values below.
  if (!ship_) {
    ship_ = GetComponentInParent<SpaceShip>(true);
    SfxManager* registry = SfxManager::GetInstance();
    pooler_ = registry->GetPool(ammoPrefab.Get(), 0, true);
    poolHitEffects_ = registry->GetPool(hitEffectPrefab.Get(), 0, true);
  }
  if (SpaceShip* owner = ship_.Get()) {
    damage = owner->Damage;
    accuracy = owner->Accuracy;
    attackDistance = owner->attackDistance;
  }
}

// A weapon on a switched-off part of the ship has never been bound and does not fire.
bool BotWeapon::ReadyToShoot() { return isActiveAndEnabled() && timerFire.IsFinished() && CheckDistance(); }

void BotWeapon::ReloadAndShoot() {
  if (isActiveAndEnabled() && timerFire.IsFinished()) Shoot();
}

bool BotWeapon::InRangeAndAngle(const engine::Vector3& axis) const {
  // Comparing squares avoids a square root. The limit itself is out of range: with a range of 20,
  // a target at exactly 20 fails.
  if (!(engine::Vec3::SqrMagnitude(dist_) < sqrDist_)) return false;
  return engine::Vec3::Angle(axis, dist_) < targetAngleToShoot;
}

bool BotWeapon::CheckDistance() {
  SpaceShip* owner = ship_.Get();
  engine::Transform* target = owner ? owner->target.Get() : nullptr;
  if (!target) return false;
  dist_ = AimPoint(*target) - transform()->position();
  return InRangeAndAngle(transform()->forward());
}

engine::Vector3 BotWeapon::AimPoint(engine::Transform& target) {
  // The body is looked up again only when the target changes, and finding none is remembered too.
  if (leadTarget_.Get() != &target) {
    leadTarget_ = &target;
    leadBody_ = target.gameObject()->GetComponentInParent<engine::Rigidbody>(true);
  }
  engine::Vector3 at = target.position();
  engine::Rigidbody* body = leadBody_.Get();
  // Without a positive speed there is no flight time to divide by, so the aim stays on the
  // target's position.
  if (!body || !(ammoSpeed > 0)) return at;
  engine::Vector3 velocity = body->velocity;
  if (engine::Vec3::SqrMagnitude(velocity) < 1e-6f) return at;
  // The flight time uses the present distance and is not refined for the lead. At distance 80 and
  // speed 40 it is 2 seconds, so a target moving at 3 is aimed at 6 units ahead.
  float flight = engine::Vec3::Magnitude(at - transform()->position()) / ammoSpeed;
  return at + velocity * flight;
}

bool BotWeapon::TargetInAngle(const engine::Vector3& position) {
  dist_ = position - transform()->position();
  return InRangeAndAngle(transform()->forward());
}

void BotWeapon::Shoot() {
  // The delay starts before a projectile is taken, so it is spent even when none comes.
  timerFire.Activate(fireDelay);
  engine::Vector3 position = transform()->position();
  CreateAmmo(position);
  PlayShotSound(position);
}

void BotWeapon::PlayShotSound(const engine::Vector3& position) const {
  if (shotSoundClip.empty()) return;
  SoundManager::GetInstance()->Play3D(position, shotSoundClip, 0);
}

void BotWeapon::CreateAmmo(const engine::Vector3& position) {
  ZBullet* bullet = TakeProjectile(true);
  if (!bullet) return;
  Launch(*bullet, position, Spread(engine::Quat::LookRotation(dist_)));
}

ZBullet* BotWeapon::TakeProjectile(bool scaled) {
  ZPoolerObjects* pool = pooler_.Get();
  engine::GameObject* shot = pool ? pool->GetPooledObject() : nullptr;
  ZBullet* bullet = shot ? shot->GetComponent<ZBullet>() : nullptr;
  if (!bullet) return nullptr;
  ammo_ = shot;
  if (!scaled) return bullet;
  if (ammoScale == EAmmoScale::Scaled) {
    bullet->SyncHitScale = true;
    shot->transform().SetLocalScale(ammoScaleV_);
  } else if (ammoScale == EAmmoScale::Original && ammoPrefab) {
    bullet->SyncHitScale = true;
    shot->transform().SetLocalScale(ammoPrefab->transform().localScale());
  }
  return bullet;
}

engine::Quaternion BotWeapon::Spread(const engine::Quaternion& aim) const {
  if (accuracy == 0) return aim;
  // Accuracy 6 turns the shot by up to 3 degrees either way on each axis, around the aim's own
  // axes.
  float pitch = engine::Random::Range(-0.5f, 0.5f) * accuracy;
  float yaw = engine::Random::Range(-0.5f, 0.5f) * accuracy;
  return aim * engine::Quat::Euler(pitch, yaw, 0);
}

void BotWeapon::Launch(ZBullet& bullet, const engine::Vector3& position, const engine::Quaternion& rotation) {
  engine::Transform& placed = *bullet.transform();
  placed.SetPositionAndRotation(position, rotation);
  bullet.lifeTime = ammoLifetime;
  bullet.speed = ammoSpeed;
  bullet.damage = damage;
  bullet.poolHitEffect = poolHitEffects_.Get();
  SpaceShip* owner = ship_.Get();
  bullet.owner = owner ? owner->gameObject() : nullptr;
  bullet.DamageOwner = owner ? owner->shipType : EOwner::Fighter;
  // Activation comes last, so a reused projectile goes live with this shot's values and not those
  // of its previous use.
  bullet.gameObject()->SetActive(true);
}

bool BotWeapon::AimHeadAndBarrel(const engine::Transform* slot, engine::Transform* barrel, const AimLimits& limits,
                                 engine::Vector3& angles) {
  SpaceShip* owner = ship_.Get();
  engine::Transform* target = owner ? owner->target.Get() : nullptr;
  if (!target) return false;
  dist_ = AimPoint(*target) - transform()->position();
  engine::Quaternion frame = slot ? slot->rotation() : engine::Quat::Identity;
  engine::Vector3 up = slot ? slot->up() : engine::Vec3::Up;
  // Takes the direction into the slot's frame, so a turret on a tilted mount still yaws around the
  // mount's own up axis.
  engine::Quaternion rot = engine::Quat::Inverse(frame) * engine::Quat::LookRotation(dist_, up);
  angles = engine::Quat::EulerAngles(rot);
  // Angles run from 0 to 360, so the far half is a turn the other way. With a limit of 90, 120
  // becomes 90, and 200 becomes 270, which is 90 the other way.
  if (limits.limitYaw) {
    if (angles.y <= 180)
      angles.y = engine::Mathf::Min(angles.y, limits.maxHeadAngle);
    else
      angles.y = engine::Mathf::Max(angles.y, 360 - limits.maxHeadAngle);
  }
  transform()->SetLocalRotation(engine::Quat::Euler(0, angles.y, 0));
  if (limits.limitPitch) {
    // Down is below 180, up above it.
    if (angles.x <= 180)
      angles.x = engine::Mathf::Min(angles.x, limits.maxDownAngle);
    else
      angles.x = engine::Mathf::Max(angles.x, 360 - limits.maxUpAngle);
  }
  // dist_ keeps the true direction even when the angles were cut. A turret held at its limit
  // therefore fails the angle test until the target comes near its barrel's axis.
  if (barrel) barrel->SetLocalRotation(engine::Quat::Euler(angles.x, 0, 0));
  return true;
}

}  // namespace spacetd
