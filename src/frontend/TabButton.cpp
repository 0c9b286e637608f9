// TabButton.
#include "frontend/TabButton.h"

#include "frontend/TabGroup.h"

namespace spacetd {

// Forwards pointer events to the group, which holds the selection and picks the colour that comes
// back through SetColor.
void TabButton::Select() {
  if (TabGroup* owner = group.Get()) owner->OnTabSelected(this);
}

void TabButton::SetColor(const engine::Color& color) {
  engine::Image* target = targetImage ? targetImage.Get() : image.Get();
  if (target) target->color = color;
}

void TabButton::Awake() {
  image = GetComponent<engine::Image>();
  // Subscribing paints the button at once, so its own image has to be taken first.
  if (TabGroup* owner = group.Get()) owner->Subscribe(this);
}

void TabButton::OnEnable() {
  if (group && selectByDefault) Select();
}

void TabButton::OnPointerEnter(engine::PointerEventData&) {
  if (TabGroup* owner = group.Get()) owner->OnTabEnter(this);
}

void TabButton::OnPointerExit(engine::PointerEventData&) {
  if (TabGroup* owner = group.Get()) owner->ResetTabs();
}

void TabButton::OnPointerClick(engine::PointerEventData&) {
  // The group is updated before onClick is raised, so listeners see the new selection; Select()
  // alone raises no onClick.
  if (TabGroup* owner = group.Get()) owner->OnTabSelected(this);
  onClick.Invoke();
}

}  // namespace spacetd
