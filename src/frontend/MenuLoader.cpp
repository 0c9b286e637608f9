// MenuLoader.
#include "frontend/MenuLoader.h"

#include "core/SoundManager.h"
#include "frontend/CampaignSaveRow.h"
#include "frontend/LoadGame.h"
#include "frontend/SaveItem.h"
#include "frontend/SaveSystem.h"
#include "frontend/SaveSystem2.h"
#include "frontend/TabButton.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace spacetd {

namespace {
// Fills the load window with a row per save, keeping a separate row list for each tab under the
// same content parent. OnEnable and SelectCampaign choose the tab; its Build method hides the
// other tab's rows and drops dead references. On the first build it reads the saves and fills the
// rows, and afterwards init or init2 makes it only show them again.
void ShowAll(const std::vector<engine::Ref<engine::GameObject>>& rows, bool shown) {
  for (const auto& row : rows)
    if (engine::GameObject* object = row.Get()) object->SetActive(shown);
}

// Runs before rows are counted or matched to saves by index, so a row that is gone or being
// destroyed is neither shown again nor refilled.
void DropGone(std::vector<engine::Ref<engine::GameObject>>& rows) {
  std::erase_if(rows, [](const engine::Ref<engine::GameObject>& row) {
    return !row.Get() || row.Get()->IsDestroying();
  });
}
}  // namespace

void MenuLoader::Awake() {
  // The templates stay hidden, which is why the Build methods activate each row after filling it.
  if (SaveItem* row = savePrefab.Get()) row->gameObject()->SetActive(false);
  if (engine::GameObject* row = savePrefab2.Get()) row->SetActive(false);
  if (engine::GameObject* tabs = campaignButtons.Get()) tabs->SetActive(!hideC2);
  if (engine::VerticalLayoutGroup* layout = windowContent.Get()) layout->padding.top = hideC2 ? 0 : kTabsInset;
}

void MenuLoader::OnEnable() {
  tabIndex = engine::PlayerPrefs::HasKey(kLoadTabKey) ? engine::PlayerPrefs::GetInt(kLoadTabKey) : 0;
  // With hideC2 on, the first campaign is built even when the stored tab is another one; tabIndex
  // itself keeps the stored value.
  if (tabIndex == 0 || hideC2)
    BuildFirstCampaign();
  else
    BuildSecondCampaign();
  // The index comes from stored preferences and may not fit the buttons present, so it is checked
  // before use.
  if (tabIndex >= 0 && tabIndex < static_cast<int>(listButtons.size()))
    if (TabButton* tab = listButtons[static_cast<size_t>(tabIndex)].Get()) tab->Select();
}

void MenuLoader::SelectCampaign(int index) {
  SoundManager::GetInstance()->PlayButtonClick();
  tabIndex = index;
  // Stored at once, so the next OnEnable opens the same tab.
  engine::PlayerPrefs::SetInt(kLoadTabKey, index);
  if (index != 0)
    BuildSecondCampaign();
  else
    BuildFirstCampaign();
}

void MenuLoader::BuildFirstCampaign() {
  ShowAll(listItems2, false);
  DropGone(listItems);
  if (init) {
    ShowAll(listItems, true);
    ScrollToTop();
    return;
  }
  init = true;
  SaveSystem::RefreshList();
  const auto& saves = SaveSystem::listSaves.stateList;
  // Rows and saves are paired by index. With 5 rows and 3 saves, the last two rows are destroyed
  // and rows 0 to 2 are refilled below.
  while (listItems.size() > saves.size()) {
    if (engine::GameObject* row = listItems.back().Get()) engine::Destroy(row);
    listItems.pop_back();
  }
  for (size_t i = 0; i < saves.size(); ++i) {
    engine::GameObject* row = i < listItems.size() ? listItems[i].Get() : nullptr;
    if (!row) {
      SaveItem* prefab = savePrefab.Get();
      if (!prefab) return;
      row = engine::Instantiate(prefab->gameObject(), content.Get());
      // Appended while i equals the list's size, so the new row lands at index i, beside its save.
      listItems.emplace_back(row);
    }
    auto* item = row->GetComponent<SaveItem>();
    item->loadMenu = loader;
    item->FillData(saves[i]);
    row->SetActive(true);
  }
  ScrollToTop();
}

void MenuLoader::BuildSecondCampaign() {
  ShowAll(listItems, false);
  DropGone(listItems2);
  if (init2) {
    ShowAll(listItems2, true);
    ScrollToTop();
    return;
  }
  init2 = true;
  SaveSystem2::Init();
  const tavro::CampaignStateList* list = SaveSystem2::CampaignList();
  const std::vector<tavro::CampaignStatePtr> none;
  // An empty list stands in when CampaignList returns null: leftover rows are removed and none is
  // filled.
  const auto& saves = list ? list->States() : none;
  while (listItems2.size() > saves.size()) {
    if (engine::GameObject* row = listItems2.back().Get()) engine::Destroy(row);
    listItems2.pop_back();
  }
  for (size_t i = 0; i < saves.size(); ++i) {
    engine::GameObject* row = i < listItems2.size() ? listItems2[i].Get() : nullptr;
    if (!row) {
      engine::GameObject* prefab = savePrefab2.Get();
      if (!prefab) return;
      row = engine::Instantiate(prefab, content.Get());
      listItems2.emplace_back(row);
    }
    auto* item = row->GetComponent<CampaignSaveRow>();
    if (!item) continue;
    item->gameLoad = loader;
    item->FillData(saves[i]);
    row->SetActive(true);
  }
  ScrollToTop();
}

void MenuLoader::ScrollToTop() {
  if (auto* scroll = GetComponentInChildren<engine::ScrollRect>(true)) StartRoutine(LoadGame::ScrollToTop(scroll));
}

}  // namespace spacetd
