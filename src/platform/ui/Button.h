// Button: raises onClick when clicked while interactable.
#pragma once
#include "platform/engine/Event.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
  ENGINE_COMPONENT(Button)
 public:
  Event<> onClick;

  void OnPointerClick(PointerEventData& data) override {
    if (data.button != EPointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
  }
};

}  // namespace engine
