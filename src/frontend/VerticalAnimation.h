// VerticalAnimation: a decorative element of the loading screen that moves up and down along a
// curve of game time.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/AnimationCurve.h"

namespace spacetd {

class VerticalAnimation : public engine::Component {
  ENGINE_COMPONENT(VerticalAnimation)
 public:
  /// Height over game time.
  engine::AnimationCurve animation;
  /// The position's x and z.
  engine::Vector3 v{0, 0, 0};

  void FixedUpdate() override;
};

}  // namespace spacetd
