// LeftRightTextAligment: a handedness adjustment of one interface element, made once when it starts.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/ui/TextAnchor.h"

namespace spacetd {

/// Aligns its text for the player's hand.
class LeftRightTextAligment : public engine::Component {
  ENGINE_COMPONENT(LeftRightTextAligment)
 public:
  engine::ETextAnchor leftAligment = engine::ETextAnchor::MiddleLeft;
  engine::ETextAnchor rightAligment = engine::ETextAnchor::MiddleRight;

  void Start() override;
};

}  // namespace spacetd
