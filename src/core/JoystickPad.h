// JoystickPad: hands the finger that presses and drags a joystick widget to its Joystick.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/ui/EventHandlers.h"

namespace spacetd {

class JoystickPad : public engine::Component,
                    public engine::IPointerDownHandler,
                    public engine::IDragHandler,
                    public engine::IPointerUpHandler {
  ENGINE_COMPONENT(JoystickPad)
 public:
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
};

}  // namespace spacetd
