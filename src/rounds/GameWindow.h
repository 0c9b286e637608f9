// GameWindow: the base of the HUD's windows. Opening one plays the button click and hides the
// round-time view (cursor, aim layers, round message); closing it brings that view back.
#pragma once
#include "platform/engine/Component.h"

namespace spacetd {

class GameWindow : public engine::Component {
  ENGINE_COMPONENT(GameWindow)
 public:
  bool playClickSound = true;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace spacetd
