// BotTurretBurst: a self-aiming enemy turret that fires bursts of shots from its spawn points in
// turn, then pauses to reload. It fires by itself each fixed step and also stays in the ship's
// weapon list.
#pragma once
#include <memory>
#include <vector>

#include "enemies/BotWeapon.h"

namespace engine {
class Material;
}

namespace spacetd {

class TurretSettings;

class BotTurretBurst : public BotWeapon {
  ENGINE_COMPONENT(BotTurretBurst)
 public:
  /// A failed range or angle test is retried after this long.
  static constexpr float kRetryDelay = 0.2f;

  EBotTurretMode turretMode = EBotTurretMode::Automatic;
  float damageMultiplier = 1;
  ETurretBaseDamage baseDamage = ETurretBaseDamage::Ship;
  /// Take the aiming limits from the TurretSettings of the spot the turret stands on.
  bool getInfoFromSpot = false;
  float maxUpAngle = 45;
  float maxDownAngle = 10;
  bool limitHeadRotation = false;
  float maxHeadAngle = 90;
  std::vector<engine::Ref<engine::Transform>> ammoSpawn;
  engine::Ref<engine::Transform> turretBarrel;
  int shootsAmount = 10;
  float reloadDelay = 5;
  float randomDelay = 4;

  void InitWeapon() override;
  bool CheckDistance() override;
  void Shoot() override;
  void CreateAmmo(const engine::Vector3& position) override;

  /// Sets the custom damage from a wanted damage per second over a whole burst cycle; it takes
  /// effect at the next enable.
  void SetDPS(float dps);
  /// Puts the material on every mesh of the turret.
  void ApplySkin(const std::shared_ptr<engine::Material>& material);

  float customDamage() const { return customDamage_; }
  int shootIndex() const { return shootIndex_; }
  int barrelIndex() const { return barrelIndex_; }
  const engine::Vector3& angles() const { return angles_; }

  void Awake() override;
  void FixedUpdate() override;

 private:
  engine::Ref<engine::Transform> slot_;
  engine::Vector3 angles_{0, 0, 0};
  int barrelIndex_ = 0;
  int shootIndex_ = 0;
  float customDamage_ = 0;
};

}  // namespace spacetd
