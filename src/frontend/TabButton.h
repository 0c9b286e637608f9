// TabButton: one button of a TabGroup; it tells its group when the pointer enters, leaves or
// clicks it, and the group paints it.
#pragma once
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Image.h"

namespace spacetd {

class TabGroup;

class TabButton : public engine::Component,
                  public engine::IPointerEnterHandler,
                  public engine::IPointerExitHandler,
                  public engine::IPointerClickHandler {
  ENGINE_COMPONENT(TabButton)
 public:
  /// The image painted; the button's own image when empty.
  engine::Ref<engine::Image> targetImage;
  engine::Ref<TabGroup> group;
  /// Selected again every time the button is enabled (the default tab of a window).
  bool selectByDefault = false;
  /// Raised after a click has selected the button.
  engine::Event<> onClick;
  /// The button's own image, taken when it is created.
  engine::Ref<engine::Image> image;

  void Select();
  void SetColor(const engine::Color& color);

  void Awake() override;
  void OnEnable() override;
  void OnPointerEnter(engine::PointerEventData& data) override;
  void OnPointerExit(engine::PointerEventData& data) override;
  void OnPointerClick(engine::PointerEventData& data) override;
};

}  // namespace spacetd
