// LeftRightPosX: a handedness adjustment of one interface element, made once when it starts.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/Math.h"

namespace spacetd {

/// Moves its element across for the right hand; the left-hand place is the one laid out.
class LeftRightPosX : public engine::Component {
  ENGINE_COMPONENT(LeftRightPosX)
 public:
  float xRight = 0.0f;

  void Start() override;
};

}  // namespace spacetd
