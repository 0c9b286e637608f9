// MenuLoader: the main menu's load window, with a tab for the first campaign and survival and a
// tab for the second campaign. Each tab builds its rows once per visit of the menu (re-reading
// its save file the first time) and later only shows them again; the chosen tab is remembered.
#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace engine {
class VerticalLayoutGroup;
}

namespace spacetd {

class LoadGame;
class SaveItem;
class TabButton;

class MenuLoader : public engine::Component {
  ENGINE_COMPONENT(MenuLoader)
 public:
  static constexpr const char* kLoadTabKey = "LoadTab";
  /// Room the tabs take above the list.
  static constexpr int kTabsInset = 45;

  /// Hide the second campaign: no tabs, first-campaign saves only.
  bool hideC2 = true;
  engine::Ref<SaveItem> savePrefab;
  /// The second campaign's row template (an object with a CampaignSaveRow: the second campaign's SaveItem2).
  engine::Ref<engine::GameObject> savePrefab2;
  engine::Ref<engine::Transform> content;
  engine::Ref<engine::VerticalLayoutGroup> windowContent;
  engine::Ref<engine::GameObject> campaignButtons;
  std::vector<engine::Ref<TabButton>> listButtons;
  /// Loads the first-campaign rows' saves.
  engine::Ref<LoadGame> loader;
  int tabIndex = 0;
  std::vector<engine::Ref<engine::GameObject>> listItems;
  std::vector<engine::Ref<engine::GameObject>> listItems2;
  bool init = false;
  bool init2 = false;

  void Awake() override;
  void OnEnable() override;
  /// Bound to the tabs.
  void SelectCampaign(int index);

 private:
  void BuildFirstCampaign();
  void BuildSecondCampaign();
  void ScrollToTop();
};

}  // namespace spacetd
