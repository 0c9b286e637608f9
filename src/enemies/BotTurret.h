// BotTurret: an enemy turret that turns its head and barrel at the ship's target and fires by
// itself each fixed step; it stays out of the ship's weapon list. In manual mode it fires only
// while the ship's behaviour state allows its turrets to.
#pragma once
#include "enemies/BotWeapon.h"

namespace spacetd {

class BotTurret : public BotWeapon {
  ENGINE_COMPONENT(BotTurret)
 public:
  EBotTurretMode turretMode = EBotTurretMode::Automatic;
  float maxUpAngle = 45;
  float maxDownAngle = 10;
  engine::Ref<engine::Transform> ammoSpawn;
  engine::Ref<engine::Transform> turretBarrel;

  bool CheckDistance() override;
  void CreateAmmo(const engine::Vector3& position) override;

  const engine::Vector3& angles() const { return angles_; }

  void Awake() override;
  void FixedUpdate() override;

 private:
  engine::Ref<engine::Transform> slot_;
  engine::Vector3 angles_{0, 0, 0};
};

}  // namespace spacetd
