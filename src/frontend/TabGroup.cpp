// TabGroup.
#include "frontend/TabGroup.h"

#include "frontend/TabButton.h"

namespace spacetd {

// Holds one selection and repaints the subscribed buttons as the pointer moves or the selection
// changes. ResetTabs passes over the selected button, so the handlers reset first and then paint
// the one button concerned. The button list exists only after the first Subscribe and is left out
// of a copy, while the selection is carried over.
TabGroup::TabGroup(const TabGroup& other)
    : engine::Component(other),
      normalColor(other.normalColor),
      enterColor(other.enterColor),
      selectedColor(other.selectedColor),
      selectedTab(other.selectedTab) {
  // A copy's buttons subscribe to it again when they are created.
}

void TabGroup::Subscribe(TabButton* button) {
  if (!button) return;
  if (!listButtons) listButtons = std::make_unique<std::vector<engine::Ref<TabButton>>>();
  listButtons->push_back(button);
  // A button can be selected before it subscribes, so its first colour depends on the current
  // selection.
  button->SetColor(selectedTab.Get() == button ? selectedColor : normalColor);
}

void TabGroup::OnTabSelected(TabButton* button) {
  // Set before ResetTabs, which skips the current selection: the former one then returns to
  // normalColor.
  selectedTab = button;
  ResetTabs();
  if (button) button->SetColor(selectedColor);
}

void TabGroup::OnTabEnter(TabButton* button) {
  ResetTabs();
  if (button && button != selectedTab.Get()) button->SetColor(enterColor);
}

void TabGroup::OnTabExit(TabButton*) { ResetTabs(); }

void TabGroup::ResetTabs() {
  if (!listButtons) return;
  TabButton* selected = selectedTab.Get();
  for (const engine::Ref<TabButton>& ref : *listButtons) {
    TabButton* button = ref.Get();
    if (button && button != selected) button->SetColor(normalColor);
  }
}

void TabGroup::DeselectAll() {
  if (listButtons)
    for (const engine::Ref<TabButton>& ref : *listButtons)
      if (TabButton* button = ref.Get()) button->SetColor(normalColor);
  selectedTab = nullptr;
}

}  // namespace spacetd
