// ZWeaponProjectile and ZWeaponShotgun.
#include "core/ZWeaponProjectile.h"

#include <algorithm>

#include "core/PlayerEconomy.h"
#include "core/PlayerStats.h"
#include "core/SfxManager.h"
#include "core/SoundManager.h"
#include "core/ZBullet.h"
#include "core/ZWeaponShotgun.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"

namespace spacetd {

// [SECTION] ZWeaponProjectile

void ZWeaponProjectile::ApplyFireRate(float value) {
  // Must run after bulletSpawns is filled, because the spacing depends on the muzzle count. With
  // value 1.2, three muzzles and a factor of 1 the shots come 0.4 s apart; without muzzles the
  // spacing is 0, which avoids a division by zero.
  fireRate = value;
  int muzzles = static_cast<int>(bulletSpawns.size());
  barrelFireDelay = muzzles > 0 ? barrelDelayFactor * value / static_cast<float>(muzzles) : 0.0f;
}

// Just the change from not firing to firing asks FixedUpdate to re-arm its timing; repeated calls
// with true leave a running cycle undisturbed.
void ZWeaponProjectile::Shoot(bool can_shot) {
  if (can_shot && !canShot_) initReload = false;
  canShot_ = can_shot;
}

// A prefab that isn't set leaves its pool empty, and the flash or the projectile is then skipped
// when a shot is due.
void ZWeaponProjectile::InitPools() {
  SfxManager* registry = SfxManager::GetInstance();
  if (bulletPrefab) pooler = registry->GetPool(bulletPrefab.Get(), 5, false);
  if (shootPrefab) poolShootEffects = registry->GetPool(shootPrefab.Get(), 1, false);
  if (hitEffectPrefab) poolHitEffects = registry->GetPool(hitEffectPrefab.Get(), 5, false);
}

void ZWeaponProjectile::Start() {
  ZWeapon::Start();
  InitPools();
  float now = engine::Time::time();
  // Set one spacing back, so the first shot is due at once.
  fireDelay = now - Spacing();
  // A product here where every other use divides: the two agree at full rate.
  reload = now - fireRate * fireratePower;
  // Holds the last index rather than the count. With no muzzles it is -1, which makes FixedUpdate
  // return before it indexes bulletSpawns.
  barrelCount = barrelLeft = static_cast<int>(bulletSpawns.size()) - 1;
}

void ZWeaponProjectile::FixedUpdate() {
  ZWeapon::FixedUpdate();
  if (!canShot_ || barrelCount < 0) return;
  float now = engine::Time::time();
  float spacing = Spacing();
  if (now < fireDelay + spacing || heatPenaltyActive_) return;
  if (!initReload) {
    initReload = true;
    // After a pause longer than a cycle the sequence restarts at the last muzzle; after a shorter
    // one it goes on with the muzzle that was next. In both cases the marks move to one spacing
    // before now, so the pause isn't made up with a burst.
    if (now > reload + Cycle()) {
      barrelLeft = barrelCount;
      fireDelay = reload = now - spacing;
    } else {
      reload = now - spacing;
      fireDelay = std::max(fireDelay, now - spacing);
    }
  }
  // The shot that overheats the gun is still fired below. Clearing initReload makes the timing
  // re-arm once the penalty ends.
  if (enableHeat && AddShotHeat(heatPerShot)) {
    initReload = false;
    Overheated();
  }
  // A null muzzle launches nothing, yet its turn still counts for statistics, recoil, sound and
  // timing.
  engine::Transform* muzzle = bulletSpawns[static_cast<size_t>(barrelLeft)].Get();
  if (muzzle) CreateBullet(*muzzle);
  if (fromPlayer_) PlayerShooted(barrelLeft, fireRate);
  StartRecoil(barrelLeft);
  if (!shotSoundClip.empty()) SoundManager::GetInstance()->Play3D(transform()->position(), shotSoundClip, 0);
  // Advances from the previous mark, not from the clock, so the lateness of a physics step doesn't
  // add up and lower the rate.
  fireDelay += spacing;
  if (--barrelLeft < 0) {
    barrelLeft = barrelCount;
    // The next cycle waits for whatever remains of this one. With a cycle of 1 s, spacing 0.25 and
    // two muzzles, shots at 10 and 10.25 leave the mark at max(10.25, 9.75 + 1) = 10.75, so the
    // next shot is due at 11.
    fireDelay = reload = std::max(fireDelay, reload + Cycle());
  }
}

void ZWeaponProjectile::ShowMuzzleFlash(engine::Transform& muzzle) {
  ZPoolerObjects* pool = poolShootEffects.Get();
  if (!pool) return;
  engine::GameObject* flash = pool->GetPooledObject();
  if (!flash) return;
  // Parented so that the flash follows the turning muzzle.
  flash->transform().SetParent(&muzzle, false);
  flash->transform().SetPositionAndRotation(muzzle.position(), muzzle.rotation());
  flash->SetActive(true);
}

void ZWeaponProjectile::LaunchProjectile(engine::Transform& muzzle) {
  ZPoolerObjects* pool = pooler.Get();
  engine::GameObject* shot = pool ? pool->GetPooledObject() : nullptr;
  if (!shot) return;
  engine::Transform& t = shot->transform();
  t.SetPositionAndRotation(muzzle.position(), muzzle.rotation());
  if (accuracy != 0) {
    // The offset is centred on the muzzle's axis: accuracy 5 with r = (0.6, -0.8) turns the shot
    // by 3 and -4 degrees.
    engine::Vector2 r = engine::Random::InsideUnitCircle();
    t.SetRotation(t.rotation() * engine::Quat::Euler(r.x * accuracy, r.y * accuracy, 0));
  }
  if (auto* bullet = shot->GetComponent<ZBullet>()) {
    bullet->lifeTime = lifeTime;
    bullet->speed = velocity;
    bullet->damage = damagePerHit * DamageFactor;
    bullet->poolHitEffect = poolHitEffects;
    bullet->DamageOwner = EOwner::Player;
    bullet->owner = owner_;
    bullet->playerStats = playerStats;
  }
  // Activated last, so the projectile starts with its pose and values already filled in.
  shot->SetActive(true);
}

void ZWeaponProjectile::CreateBullet(engine::Transform& muzzle) {
  ShowMuzzleFlash(muzzle);
  LaunchProjectile(muzzle);
}

// [SECTION] ZWeaponShotgun

void ZWeaponShotgun::Start() {
  // The base Start calls InitPools virtually, so the shotgun's own pool sizes are used.
  ZWeaponProjectile::Start();
  // All pellets of one shot together deal the weapon's damage.
  DamageFactor = multiShots > 0 ? 1.0f / static_cast<float>(multiShots) : 1.0f;
}

void ZWeaponShotgun::InitPools() {
  SfxManager* registry = SfxManager::GetInstance();
  // Room for two full shots: 3 pellets give 6. A negative pellet count is taken as 0.
  int amount = 2 * std::max(multiShots, 0);
  if (bulletPrefab) pooler = registry->GetPool(bulletPrefab.Get(), amount, false);
  if (shootPrefab) poolShootEffects = registry->GetPool(shootPrefab.Get(), 1, false);
  if (hitEffectPrefab) poolHitEffects = registry->GetPool(hitEffectPrefab.Get(), amount, false);
}

void ZWeaponShotgun::PlayerShooted(int barrelIndex, float rate) {
  // Adds the pellets beyond the first, 2 for a shot of 3, then passes the shot on to the base
  // class.
  PlayerEconomy::AmmoShots += multiShots - 1;
  if (playerStats) playerStats->shots += multiShots - 1;
  ZWeaponProjectile::PlayerShooted(barrelIndex, rate);
}

void ZWeaponShotgun::CreateBullet(engine::Transform& muzzle) {
  ShowMuzzleFlash(muzzle);
  // One flash serves the whole shot, while each pellet draws its own spread in LaunchProjectile.
  for (int i = 0; i < multiShots; ++i) LaunchProjectile(muzzle);
}

}  // namespace spacetd
