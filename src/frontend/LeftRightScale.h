// LeftRightScale: a handedness adjustment of one interface element, made once when it starts.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

/// Mirrors its element for the right hand.
class LeftRightScale : public engine::Component {
  ENGINE_COMPONENT(LeftRightScale)
 public:
  void Start() override;
};

}  // namespace spacetd
