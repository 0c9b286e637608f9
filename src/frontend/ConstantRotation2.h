// ConstantRotation2: a spinner (the busy indicator of windows that wait for the network). While
// enabled it turns its object every physics step about its local axis; the axis is not normalised,
// so its length multiplies the speed.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class ConstantRotation2 : public engine::Component {
  ENGINE_COMPONENT(ConstantRotation2)
 public:
  /// Degrees per second.
  float rotationSpeed = 100;
  engine::Vector3 localRotationAxis{0, 1, 0};

  void FixedUpdate() override;
};

}  // namespace spacetd
