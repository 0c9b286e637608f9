// Joystick: the on-screen stick that steers the turret in the first-person view. A fixed stick
// measures from where it is placed; a floating one from where the finger lands. Its pad
// (JoystickPad) feeds it the finger.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class Joystick : public engine::Component {
  ENGINE_COMPONENT(Joystick)
 public:
  /// How far from the centre, in pixels, the stick reaches full deflection.
  float radius = 80;
  bool floating = false;

  /// Deflection with a length of at most 1: x right, y up.
  engine::Vector2 Direction() const { return direction_; }

  void Press(const engine::Vector2& pointer);
  void Drag(const engine::Vector2& pointer);
  void Release() { direction_ = engine::Vector2(0, 0); }
  void OnDisable() override { Release(); }

 private:
  engine::Vector2 centre_{0, 0};
  engine::Vector2 direction_{0, 0};
};

}  // namespace spacetd
