// VerticalFly: a label that bobs up and down on game time (it stops while the game is paused).
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class VerticalFly : public engine::Component {
  ENGINE_COMPONENT(VerticalFly)
 public:
  float range = 10;
  /// Radians per second of game time.
  float frequency = 0.5f;
  engine::Vector3 defPos{0, 0, 0};

  void Awake() override;
  void FixedUpdate() override;
};

}  // namespace spacetd
