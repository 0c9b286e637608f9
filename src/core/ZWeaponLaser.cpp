// ZWeaponLaser.
#include "core/ZWeaponLaser.h"

#include "core/PlayerEconomy.h"
#include "core/PlayerStats.h"
#include "core/SoundManager.h"
#include "core/ZBullet.h"
#include "core/ZHealth.h"
#include "core/ZPoolLifeTime.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"

namespace spacetd {

// [SECTION] Beam ends

void LaserData::SetStart(const engine::Vector3& point) {
  // A line renderer takes precedence; the volumetric line is used only when there is none.
  if (engine::LineRenderer* line = lr.Get()) {
    // Both ends must exist before either is written, whichever setter is called first.
    if (line->positionCount() < 2) line->SetPositionCount(2);
    line->SetPosition(0, point);
  } else if (engine::VolumetricLine* vol = volLine.Get()) {
    vol->startPos = point;
  }
}

void LaserData::SetEnd(const engine::Vector3& point) {
  if (engine::LineRenderer* line = lr.Get()) {
    if (line->positionCount() < 2) line->SetPositionCount(2);
    line->SetPosition(1, point);
  } else if (engine::VolumetricLine* vol = volLine.Get()) {
    vol->endPos = point;
  }
}

// [SECTION] Set-up

void ZWeaponLaser::Start() {
  Init();
  fromPlayer_ = true;
  listLasers.clear();
  for (const auto& muzzle : bulletSpawns) {
    // Every muzzle gets an entry, even an empty one, so the beam index matches the recoil entry
    // that FireBeam starts.
    LaserData data;
    data.transform = muzzle;
    if (bulletPrefab) {
      engine::GameObject* beam = engine::Instantiate(bulletPrefab.Get(), engine::Vector3(0, 0, 0), engine::Quaternion(1, 0, 0, 0));
      data.laser = beam;
      if (auto* line = beam->GetComponentInChildren<engine::LineRenderer>(true)) {
        // SetStart and SetEnd are given world positions.
        line->useWorldSpace = true;
        data.lr = line;
      } else {
        data.volLine = beam->GetComponentInChildren<engine::VolumetricLine>(true);
        // With the object unrotated at the origin, world points written to the line's ends also
        // hold in its own space.
        beam->transform().SetPositionAndRotation(engine::Vector3(0, 0, 0), engine::Quaternion(1, 0, 0, 0));
      }
      beam->SetActive(false);
    }
    if (hitEffectPrefab) {
      engine::GameObject* effect = engine::Instantiate(hitEffectPrefab.Get());
      effect->SetActive(false);
      data.hitLifeTime = effect->GetComponent<ZPoolLifeTime>();
      // The lifetime stays off while the beam burns on a surface; FadeHitEffect turns it on to let
      // the effect run out.
      if (ZPoolLifeTime* life = data.hitLifeTime.Get()) life->SetEnabled(false);
      data.ps = effect->GetComponentInChildren<engine::ParticleSystem>(true);
      data.hitEffect = effect;
    }
    if (shootPrefab && muzzle) {
      engine::GameObject* flash = engine::Instantiate(shootPrefab.Get(), muzzle.Get(), false);
      flash->transform().SetLocalPosition(engine::Vector3(0, 0, 0));
      // The muzzle glow lasts as long as the beam: its own lifetime would switch it off.
      if (auto* life = flash->GetComponent<ZPoolLifeTime>()) life->SetEnabled(false);
      flash->SetActive(false);
      data.shootEffect = flash;
    }
    listLasers.push_back(data);
  }
}

void ZWeaponLaser::OnDestroy() {
  for (LaserData& beam : listLasers) {
    // Beams and hit effects are created without a parent, so destroying the turret would not take
    // them along.
    for (engine::GameObject* object : {beam.laser.Get(), beam.hitEffect.Get(), beam.shootEffect.Get()})
      if (object) engine::Destroy(object);
  }
}

// [SECTION] Firing

void ZWeaponLaser::Shoot(bool can_shot) {
  // Only a change of state passes. A call made before Start has built the beams is dropped with
  // canShot_ unchanged, so repeating it later still takes effect.
  if (can_shot == canShot_ || (listLasers.empty() && !bulletSpawns.empty())) return;
  canShot_ = can_shot;
  if (canShot_ && !heatPenaltyActive_ && !shotSoundClip.empty())
    StartSound();
  else
    StopSound();
}

void ZWeaponLaser::StartSound() {
  // An earlier looping source must end first, or overwriting audio would lose the only handle to
  // it.
  StopSound();
  SoundManager* sounds = SoundManager::GetInstance();
  std::shared_ptr<engine::AudioClip> clip = engine::SoundLibrary::Get(shotSoundClip);
  if (!sounds || !clip) return;
  // Kept until stopped: a life of 0 never ends it.
  if (engine::AudioSource* source = sounds->Play3D(transform()->position(), clip, 0)) {
    source->loop = true;
    source->Play();
    audio = source;
  }
}

void ZWeaponLaser::StopSound() {
  engine::AudioSource* source = audio.Get();
  audio = nullptr;
  if (!source) return;
  source->loop = false;
  source->Stop();
  source->gameObject()->SetActive(false);
}

void ZWeaponLaser::InitStats() {
  shots = 0;
  hits = 0;
  laserOn = true;
}

void ZWeaponLaser::AddStats() {
  // Cleared before the early return, so that a burst without a single beam step is closed too.
  laserOn = false;
  if (shots <= 0) return;
  // A whole burst counts as one shot, and its hits as the share of beam steps that struck: 30 of
  // 40 adds 0.75 laser hits.
  float ratio = static_cast<float>(hits) / static_cast<float>(shots);
  dmg = ratio;
  PlayerEconomy::LaserHits += ratio;
  PlayerEconomy::AmmoShots += 1;
  if (playerStats) {
    playerStats->shots += 1;
    playerStats->laserHits += ratio;
  }
}

void ZWeaponLaser::HideBeams() {
  for (LaserData& beam : listLasers) {
    engine::GameObject* laser = beam.laser.Get();
    // FixedUpdate calls this on every step without fire; an inactive beam shows that its effects
    // were already dealt with.
    if (!laser || !laser->activeSelf()) continue;
    laser->SetActive(false);
    FadeHitEffect(beam);
    if (engine::GameObject* flash = beam.shootEffect.Get()) flash->SetActive(false);
  }
}

void ZWeaponLaser::FadeHitEffect(LaserData& beam) {
  ZPoolLifeTime* life = beam.hitLifeTime.Get();
  engine::GameObject* effect = beam.hitEffect.Get();
  if (!effect || !effect->activeSelf()) return;
  // An enabled lifetime means that the effect is already fading, so it is left alone. Without a
  // lifetime component nothing would end the effect, so it is switched off at once.
  if (life && !life->enabled()) {
    life->SetEnabled(true);
    if (engine::ParticleSystem* ps = beam.ps.Get()) ps->Stop(true);
  } else if (!life) {
    effect->SetActive(false);
  }
}

void ZWeaponLaser::ShowHitEffect(LaserData& beam, const engine::Vector3& point, const engine::Vector3& normal) {
  engine::GameObject* effect = beam.hitEffect.Get();
  if (!effect) return;
  ZPoolLifeTime* life = beam.hitLifeTime.Get();
  if (!effect->activeSelf()) {
    // The previous fade may have left the lifetime enabled, so it is disabled before the effect is
    // shown again.
    if (life) life->SetEnabled(false);
    effect->SetActive(true);
  } else if (life && life->enabled()) {
    // Back on target while it fades: the same effect burns on.
    life->SetEnabled(false);
    if (engine::ParticleSystem* ps = beam.ps.Get()) ps->Play(true);
  }
  effect->transform().SetPositionAndRotation(point, engine::Quat::LookRotation(normal));
}

void ZWeaponLaser::FixedUpdate() {
  ZWeapon::FixedUpdate();
  // Overheating leaves canShot_ set, so a beam still ordered to fire resumes by itself once
  // cooling clears the flag.
  if (!canShot_ || heatPenaltyActive_) {
    if (laserOn && fromPlayer_) AddStats();
    StopSound();
    HideBeams();
    return;
  }
  // Shoot ignores a repeated true, so the sound silenced by an overheat has to be restarted here.
  if (!audio && !shotSoundClip.empty()) StartSound();
  if (!laserOn && fromPlayer_) InitStats();
  for (size_t i = 0; i < listLasers.size(); ++i) FireBeam(listLasers[i], static_cast<int>(i));
}

void ZWeaponLaser::FireBeam(LaserData& beam, int index) {
  float step = engine::Time::fixedDeltaTime();
  // Beams heat per second; no overheat event: the HUD's heat bar tells it.
  if (enableHeat) AddShotHeat(heatPerShot * step);
  engine::Transform* muzzle = beam.transform.Get();
  if (!muzzle) return;
  if (engine::GameObject* laser = beam.laser.Get(); laser && !laser->activeSelf()) {
    laser->SetActive(true);
    if (engine::GameObject* flash = beam.shootEffect.Get()) flash->SetActive(true);
  }
  StartRecoil(index);
  beam.SetStart(muzzle->position());
  // Counted before the ray, so misses lower the hit ratio in AddStats.
  if (fromPlayer_) ++shots;
  engine::RaycastResult hit;
  if (!engine::Physics::Raycast(muzzle->position(), muzzle->forward(), hit, maxDistance, hitLayer,
                                engine::QueryTriggerInteraction::Ignore)) {
    // With nothing in the way the beam is drawn to its full range.
    beam.SetEnd(muzzle->position() + muzzle->forward() * maxDistance);
    FadeHitEffect(beam);
    return;
  }
  beam.SetEnd(hit.point);
  ShowHitEffect(beam, hit.point, hit.normal);
  // A player's beam hurts only colliders with the enemy tag, any other beam only those without it.
  // The hit effect is already placed, so it shows on surfaces that take no damage.
  if (hit.collider->CompareTag(ZBullet::kEnemyTag) != fromPlayer_) return;
  engine::Transform* root = hit.root();
  ZHealth* health = root ? root->gameObject()->GetComponent<ZHealth>() : nullptr;
  if (!health) return;
  // Damage is per second, so it is scaled by the step: 50 with a factor of 1.2 and a step of 0.02
  // deals 1.2.
  killed = health->AddDamage(EOwner::Player, EDamageType::Hit, damagePerHit * DamageFactor * step, hit.collider);
  if (fromPlayer_) ++hits;
  if (killed && playerStats) {
    // The kill is added directly because PlayerHitted would also raise the ammo hits, while beam
    // hits are recorded by AddStats.
    ++playerStats->kills;
    playerStats->AddScores(health->GetScores());
  }
}

void ZWeaponLaser::LateUpdate() {
  if (!laserOn) return;
  // Frames can fall between fixed steps while the muzzle moves, so the start is pinned to it
  // again; the end keeps the point of the last ray.
  for (LaserData& beam : listLasers)
    if (engine::Transform* muzzle = beam.transform.Get()) beam.SetStart(muzzle->position());
}

}  // namespace spacetd
