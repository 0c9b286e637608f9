// ZWeaponRocket.
#include "core/ZWeaponRocket.h"

#include <algorithm>

#include "core/BattleHub.h"
#include "core/BotPurse.h"
#include "core/CursorUI.h"
#include "core/NetShipRegistry.h"
#include "core/NetTurretLink.h"
#include "core/ProjectileRegistry.h"
#include "core/SfxManager.h"
#include "core/SoundManager.h"
#include "core/ZRocket.h"
#include "core/ZTurretSystem.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"

namespace spacetd {

void ZWeaponRocket::ApplyFireRate(float value) {
  fireRate = value;
  // With value 4, two muzzles and a factor of 0.25 the spacing is 0.5 s; the rest of the 4 s is
  // waited out at the end of the cycle in FixedUpdate.
  int muzzles = static_cast<int>(bulletSpawns.size());
  barrelFireDelay = muzzles > 0 ? barrelDelayFactor * value / static_cast<float>(muzzles) : 0.0f;
}

void ZWeaponRocket::Shoot(bool can_shot) {
  // Re-arms on the start of firing, not on each repeated call while the trigger is held.
  if (can_shot && !canShot_) initReload = false;
  canShot_ = can_shot;
}

void ZWeaponRocket::Start() {
  ZWeapon::Start();
  turret = GetComponent<ZTurretSystem>();
  // The launcher makes its own rocket pool, which OnDestroy closes; the hit effects come from a
  // pool handed out by SfxManager.
  if (bulletPrefab) pooler = std::make_shared<ZPoolerObjects>(bulletPrefab.Get(), 10);
  if (hitEffectPrefab) poolHitEffects = SfxManager::GetInstance()->GetPool(hitEffectPrefab.Get(), 5, false);
  reload = fireDelay = engine::Time::time();
  barrelCount = barrelLeft = static_cast<int>(bulletSpawns.size()) - 1;
}

void ZWeaponRocket::OnDestroy() {
  // Rockets in flight finish their course.
  if (pooler) pooler->OnDestroy(lifeTime);
}

void ZWeaponRocket::FixedUpdate() {
  ZWeapon::FixedUpdate();
  if (!canShot_ || barrelCount < 0) return;
  float now = engine::Time::time();
  // Unlike in the projectile gun, fireDelay is the time of the next shot itself, so no spacing is
  // added here.
  if (now < fireDelay || heatPenaltyActive_) return;
  if (!initReload) {
    initReload = true;
    // When the last cycle's time is over, a new one starts at the current muzzle, and reloadIndex
    // remembers where it began. Otherwise the old cycle goes on with its reload time and start
    // muzzle, so releasing and pressing the trigger again can't shorten the wait.
    if (reload < now) {
      reloadIndex = barrelLeft;
      reload = now + fireRate;
      fireDelay = now;
    } else {
      fireDelay = std::max(fireDelay, now);
    }
  }
  // Launchers overheat silently: only guns raise the overheat event.
  if (enableHeat && AddShotHeat(heatPerShot)) initReload = false;
  engine::Transform* muzzle = bulletSpawns[static_cast<size_t>(barrelLeft)].Get();
  // On a network client no rocket is launched here, but heat, recoil, sound and timing run as
  // usual.
  if (muzzle && NetWeapon != EWeaponNet::Client) Launch(*muzzle);
  if (fromPlayer_) PlayerShooted(barrelLeft, fireRate);
  StartRecoil(barrelLeft);
  if (!shotSoundClip.empty())
    if (SoundManager* sounds = SoundManager::GetInstance()) sounds->Play3D(transform()->position(), shotSoundClip, 0);
  fireDelay += barrelFireDelay;
  if (--barrelLeft < 0) barrelLeft = barrelCount;
  // Back at the muzzle where the cycle began. With fireRate 4, spacing 0.5 and two muzzles, shots
  // at 10 and 10.5 move fireDelay to 11; reload is 14, so the next shot waits until 14 and reload
  // becomes 18. With a single muzzle every shot ends a cycle.
  if (barrelLeft == reloadIndex) {
    fireDelay = std::max(fireDelay, reload);
    reload += fireRate;
  }
}

void ZWeaponRocket::Launch(engine::Transform& muzzle) {
  engine::GameObject* shot = pooler ? pooler->GetPooledObject() : nullptr;
  ZRocket* rocket = shot ? shot->GetComponent<ZRocket>() : nullptr;
  // An object without a ZRocket is never activated.
  if (!rocket) return;
  engine::Transform& t = shot->transform();
  t.SetPositionAndRotation(muzzle.position(), muzzle.rotation());
  // The spread goes one way on each axis; the roll only turns the rocket's look.
  if (accuracy != 0) {
    // With accuracy 5 each angle lies between 0 and 5 degrees, never below 0.
    float x = engine::Random::Range(0.0f, accuracy), y = engine::Random::Range(0.0f, accuracy);
    t.SetRotation(t.rotation() * engine::Quat::Euler(x, y, 0));
  }
  t.SetRotation(t.rotation() * engine::Quat::Euler(0, 0, engine::Random::Range(0.0f, 360.0f)));
  rocket->lifeTime = lifeTime;
  rocket->speed = velocity;
  rocket->torque = torque;
  rocket->poolHitEffect = poolHitEffects;
  rocket->DamageOwner = EOwner::Player;
  rocket->owner = owner_;
  rocket->turret = turret;
  rocket->playerStats = playerStats;
  // Pooled rockets are reused, and the aiming methods may find no target. Without this reset a
  // rocket could chase the target of its previous flight.
  rocket->target = nullptr;
  rocket->IneBotRef = nullptr;
  rocket->UseAmmoManager = false;
  rocket->Weapon = this;
  if (NetWeapon == EWeaponNet::Master) {
    rocket->damage = damagePerHit;
    AimMasterRocket(*rocket);
  } else {
    rocket->damage = damagePerHit * DamageFactor;
    AimLocalRocket(*rocket);
  }
  bullet = rocket;
  // Comes after aiming, so the rocket wakes with its target and damage set.
  shot->SetActive(true);
}

void ZWeaponRocket::AimLocalRocket(ZRocket& rocket) const {
  ZTurretSystem* tracking = turret.Get();
  engine::GameObject* aimed = tracking ? tracking->target.Get() : nullptr;
  // The turret's own target wins in net tracking; otherwise the ship of the aimed marker is used.
  // With neither, the target stays null as Launch left it.
  if (tracking && tracking->track == TTrack::net && aimed) {
    rocket.target = &aimed->transform();
  } else if (PredictCursorUI* marker = BattleHub::aimCursor.Get()) {
    rocket.target = marker->owner;
  }
}

// On the master every rocket is registered, so the other players see it fly. A rocket of this
// peer's own turret chases what this peer aims at (the bot's target for a bot's turret); one of
// another player's turret chases the ship that player reports aiming at.
void ZWeaponRocket::AimMasterRocket(ZRocket& rocket) const {
  if (ProjectileRegistry* registry = ProjectileRegistry::Instance())
    rocket.ammoData = registry->SpawnMasterAmmo(netAmmoType, rocket.transform());
  auto* link = dynamic_cast<const NetTurretLink*>(NetTurretObj.Get());
  // A turret without a network link counts as this peer's own.
  if (!link || link->TurretIsMine()) {
    if (auto* bot = dynamic_cast<const BotPurse*>(IneBotRef.Get())) {
      rocket.IneBotRef = IneBotRef;
      rocket.target = bot->TargetTransform;
    } else if (PredictCursorUI* marker = BattleHub::aimCursor.Get()) {
      rocket.target = marker->owner;
    }
    return;
  }
  // With no reported ship the rocket keeps a null target and UseAmmoManager stays false.
  if (AimShipId == kNoShip) return;
  rocket.UseAmmoManager = true;
  if (NetShipRegistry* ships = NetShipRegistry::Instance()) rocket.target = ships->GetShipById(AimShipId);
}

}  // namespace spacetd
