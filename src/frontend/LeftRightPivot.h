// LeftRightPivot: a handedness adjustment of one interface element, made once when it starts.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/Math.h"

namespace spacetd {

/// Puts its element's pivot where the player's hand wants it.
class LeftRightPivot : public engine::Component {
  ENGINE_COMPONENT(LeftRightPivot)
 public:
  engine::Vector2 leftPivot{0.5f, 0.5f};
  engine::Vector2 rightPivot{0.5f, 0.5f};

  void Start() override;
};

}  // namespace spacetd
