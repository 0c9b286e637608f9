// BotRocketBurst: a self-aiming enemy turret that fires its bursts as homing rockets, with the
// turret's own damage.
#pragma once
#include "enemies/BotTurretBurst.h"

namespace spacetd {

class ZRocket;

class BotRocketBurst : public BotTurretBurst {
  ENGINE_COMPONENT(BotRocketBurst)
 public:
  float turningSpeed = 90;
  engine::Ref<ZRocket> rocket;

  void CreateAmmo(const engine::Vector3& position) override;
};

}  // namespace spacetd
