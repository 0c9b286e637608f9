// TabGroup: a set of tab buttons (or selectable rows) of which at most one is selected; the group
// paints each button in its normal, pointer-over or selected colour.
#pragma once
#include <memory>
#include <vector>

#include "frontend/TabButton.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace spacetd {

class TabGroup : public engine::Component {
  ENGINE_COMPONENT(TabGroup)
 public:
  engine::Color normalColor = engine::Color::white;
  engine::Color enterColor = engine::Color::white;
  engine::Color selectedColor = engine::Color::white;
  /// The subscribed buttons in order of subscription; made on the first subscription.
  std::unique_ptr<std::vector<engine::Ref<TabButton>>> listButtons;
  engine::Ref<TabButton> selectedTab;

  TabGroup() = default;
  TabGroup(const TabGroup& other);

  TabButton* SelectedTab() const { return selectedTab.Get(); }

  void Subscribe(TabButton* button);
  void OnTabSelected(TabButton* button);
  void OnTabEnter(TabButton* button);
  void OnTabExit(TabButton* button);
  /// Every subscribed button but the selected one back to the normal colour.
  void ResetTabs();
  /// Every button in the normal colour, and no selection.
  void DeselectAll();
};

}  // namespace spacetd
