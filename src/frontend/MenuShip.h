// MenuShip: a background ship of the main menu. Each time it is sent off it flies straight ahead
// at `speed` and leaves after `lifeTime` seconds, which frees it for the next wave.
#pragma once
#include "platform/engine/Component.h"

namespace spacetd {

class MenuShip : public engine::Component {
  ENGINE_COMPONENT(MenuShip)
 public:
  float speed = 12;
  float lifeTime = 14;

  void OnEnable() override;
  void FixedUpdate() override;

 private:
  float flown_ = 0;
};

}  // namespace spacetd
