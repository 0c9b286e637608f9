// TurretSettings: the aiming limits of a turret spot on a generated enemy ship, which a burst
// turret set to take its limits from its spot reads when it is created.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class TurretSettings : public engine::Component {
  ENGINE_COMPONENT(TurretSettings)
 public:
  float maxUpAngle = 45;
  float maxDownAngle = 10;
  bool limitHeadRotation = false;
  float maxHeadAngle = 90;
};

}  // namespace spacetd
