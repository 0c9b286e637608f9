// EventButton: a click-only button. A click on its element raises onClick; it has no pressed or
// hover look, and the pointer entering or leaving it does nothing.
#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/ui/EventHandlers.h"

namespace spacetd {

class EventButton : public engine::Component,
                    public engine::IPointerClickHandler,
                    public engine::IPointerEnterHandler,
                    public engine::IPointerExitHandler {
  ENGINE_COMPONENT(EventButton)
 public:
  engine::Event<> onClick;

  void OnPointerClick(engine::PointerEventData&) override { onClick.Invoke(); }
  void OnPointerEnter(engine::PointerEventData&) override {}
  void OnPointerExit(engine::PointerEventData&) override {}
};

}  // namespace spacetd
