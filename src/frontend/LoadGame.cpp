// LoadGame.
#include "frontend/LoadGame.h"

#include "frontend/MenuSceneChange.h"
#include "frontend/SaveItem.h"
#include "frontend/SaveSystem.h"
#include "frontend/SaveSystem2.h"
#include "frontend/SceneIndex.h"
#include "platform/ui/ScrollRect.h"

namespace spacetd {

// Lists the saves as rows in a window and enters the scene that belongs to a chosen save. Opening
// the window rebuilds the rows from SaveSystem's list and then scrolls to the top. Load and Load2
// each leave the save in a static member before they change the scene, as the new scene has no
// other link to this object.
void LoadGame::OnEnable() {
  if (listOnEnable) InitLoadWindow();
}

void LoadGame::InitLoadWindow() {
  if (!savesLoaded) {
    // Later openings skip the re-read and use the list in memory.
    savesLoaded = true;
    SaveSystem::RefreshList();
  }
  // A row may already have been destroyed elsewhere, so each reference is checked first.
  for (const auto& row : listSaves)
    if (engine::GameObject* object = row.Get()) engine::Destroy(object);
  listSaves.clear();
  SaveItem* prefab = savePrefab.Get();
  if (prefab) {
    for (const PlayerStatePtr& save : SaveSystem::listSaves.stateList) {
      engine::GameObject* copy = engine::Instantiate(prefab->gameObject(), saveContainer.Get());
      auto* row = copy->GetComponent<SaveItem>();
      // The row gets its menu and its data while the copy is still inactive, so it appears only
      // once filled.
      row->loadMenu = this;
      row->FillData(save);
      copy->SetActive(true);
      listSaves.emplace_back(copy);
    }
  }
  if (auto* scroll = GetComponentInChildren<engine::ScrollRect>(true)) StartRoutine(ScrollToTop(scroll));
}

void LoadGame::Load(const PlayerStatePtr& state) {
  SaveSystem::loadState = state;
  ChangeScene(kBattleSceneIndex, false, 0);
}

void LoadGame::Load2(const tavro::CampaignStatePtr& state) {
  SaveSystem2::LoadedState = state;
  ChangeScene(kCampaign2SceneIndex, false, 1);
}

// Takes a Ref and not a plain pointer because the list may be destroyed during the two waits.
engine::Routine LoadGame::ScrollToTop(engine::Ref<engine::ScrollRect> scroll) {
  co_await engine::Wait::EndOfFrame();
  co_await engine::Wait::EndOfFrame();
  if (engine::ScrollRect* list = scroll.Get()) list->SetVerticalNormalizedPosition(1);
}

}  // namespace spacetd
