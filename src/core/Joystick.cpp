// Joystick.
#include "core/Joystick.h"

namespace spacetd {

// Turns pointer positions into a deflection: a press fixes the centre, and drags measure from it.
void Joystick::Press(const engine::Vector2& pointer) {
  engine::Vector3 at = transform()->position();
  centre_ = floating ? pointer : engine::Vector2(at.x, at.y);
  Drag(pointer);
}

void Joystick::Drag(const engine::Vector2& pointer) {
  // With radius 80, 40 pixels right gives (0.5, 0).
  engine::Vector2 offset = (pointer - centre_) / (radius > 0 ? radius : 1.0f);
  direction_ = engine::Vec2::ClampMagnitude(offset, 1.0f);
}

}  // namespace spacetd
