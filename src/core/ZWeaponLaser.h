// ZWeaponLaser: the continuous-beam turret weapon. While it fires, every muzzle holds a beam up
// to its first hit or its full length; each fixed step a beam on an enemy deals damage per second
// times the step, and heats the weapon per second. A burst of beam fire counts as one shot whose
// hit value is the share of beam steps that hurt an enemy.
#pragma once
#include <vector>

#include "core/ZWeapon.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/VolumetricLine.h"

namespace spacetd {

class ZPoolLifeTime;

/// One muzzle's beam, hit effect and muzzle effect.
struct LaserData {
  engine::Ref<engine::GameObject> laser;
  engine::Ref<engine::LineRenderer> lr;
  engine::Ref<engine::VolumetricLine> volLine;
  engine::Ref<engine::Transform> transform;  ///< the muzzle
  engine::Ref<engine::GameObject> hitEffect;
  engine::Ref<engine::GameObject> shootEffect;
  engine::Ref<engine::ParticleSystem> ps;
  engine::Ref<ZPoolLifeTime> hitLifeTime;

  void SetStart(const engine::Vector3& point);
  void SetEnd(const engine::Vector3& point);
};

class ZWeaponLaser : public ZWeapon {
  ENGINE_COMPONENT(ZWeaponLaser)
 public:
  uint32_t hitLayer = 1u | (1u << 8);
  float maxDistance = 50;
  std::vector<LaserData> listLasers;
  engine::Ref<engine::AudioSource> audio;
  bool laserOn = false;
  int hits = 0;   ///< beam steps of this burst that hurt a combatant
  int shots = 0;  ///< beam steps of this burst
  bool killed = false;
  float dmg = 0;  ///< hit share of the last burst

  EWeaponType GetWeaponType() const override { return EWeaponType::Laser; }
  void ApplyDamage(float value) override { damagePerHit = value; }
  void Shoot(bool can_shot) override;
  /// Closes a burst: one shot whose hit value is the share of steps that hurt.
  void AddStats();
  void InitStats();

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void StopSound();
  void StartSound();
  void HideBeams();
  void FireBeam(LaserData& beam, int index);
  void ShowHitEffect(LaserData& beam, const engine::Vector3& point, const engine::Vector3& normal);
  void FadeHitEffect(LaserData& beam);
};

}  // namespace spacetd
