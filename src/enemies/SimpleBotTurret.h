// SimpleBotTurret: a turret that turns at the ship's target only when it is told to reload and
// fire (no pitch limit), and otherwise fires as a plain gun of the ship's weapon list.
#pragma once
#include "enemies/BotWeapon.h"

namespace spacetd {

class SimpleBotTurret : public BotWeapon {
  ENGINE_COMPONENT(SimpleBotTurret)
 public:
  engine::Ref<engine::Transform> turretBarrel;

  void ReloadAndShoot() override;
  void CreateAmmo(const engine::Vector3& position) override;

  void Awake() override;

 private:
  engine::Ref<engine::Transform> slot_;
  engine::Vector3 angles_{0, 0, 0};
};

}  // namespace spacetd
