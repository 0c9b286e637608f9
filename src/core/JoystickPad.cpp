// JoystickPad.
#include "core/JoystickPad.h"

#include "core/Joystick.h"

namespace spacetd {

// Forwards pointer events to the Joystick on the same object, looked up at each event; without one
// the events do nothing. Release returns the stick to zero.
void JoystickPad::OnPointerDown(engine::PointerEventData& data) {
  if (auto* stick = GetComponent<Joystick>()) stick->Press(data.position);
}

void JoystickPad::OnDrag(engine::PointerEventData& data) {
  if (auto* stick = GetComponent<Joystick>()) stick->Drag(data.position);
}

void JoystickPad::OnPointerUp(engine::PointerEventData&) {
  if (auto* stick = GetComponent<Joystick>()) stick->Release();
}

}  // namespace spacetd
