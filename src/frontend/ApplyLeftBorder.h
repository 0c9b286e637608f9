// ApplyLeftBorder: a handedness adjustment of one interface element, made once when it starts.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

/// Moves the control panel in from the screen edge by `border` when the settings ask for an
/// indent: the left edge for the left hand, the right edge for the right hand.
class ApplyLeftBorder : public engine::Component {
  ENGINE_COMPONENT(ApplyLeftBorder)
 public:
  float border = 50.0f;

  void Start() override;
};

}  // namespace spacetd
