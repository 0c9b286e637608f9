// WikiWindow.
#include "frontend/WikiWindow.h"

#include <algorithm>

#include "frontend/MenuController.h"
#include "frontend/SaveSystem.h"
#include "frontend/ScriptableWiki.h"
#include "frontend/WikiItem.h"

namespace spacetd {

// Finds the furthest position among the saves in Awake, passes it to the wiki entries, and shows
// one of two entry lists through a shared pool of items. A position is the round to play next: a
// finished last round counts as round 0 of the next level, an unfinished round as itself.
std::pair<int, int> WikiWindow::Position(const PlayerState& save) {
  if (!save.roundFinished) return {save.level, save.round};
  if (save.round + 1 >= kRoundsPerLevel) return {save.level + 1, 0};
  return {save.level, save.round + 1};
}

void WikiWindow::Awake() {
  if (MenuController* controller = menu.Get()) controller->InitWiki();
  // Pairs compare by level, then round, so {2, 0} beats {1, 5}; without saves {0, 0} remains.
  std::pair<int, int> furthest{0, 0};
  for (const PlayerStatePtr& save : SaveSystem::listSaves.stateList)
    if (save) furthest = std::max(furthest, Position(*save));
  maxLevel = furthest.first;
  maxRound = furthest.second;
  for (const auto* list : {&listShips, &listZazu})
    for (ScriptableWiki* entry : *list)
      if (entry) entry->UpdateState(maxLevel, maxRound);
}

void WikiWindow::OnEnable() { OpenShips(); }
void WikiWindow::OpenShips() { Show(listShips); }
void WikiWindow::OpenZazu() { Show(listZazu); }

void WikiWindow::Show(const std::vector<ScriptableWiki*>& entries) {
  // Hiding the items also frees them, as the search below takes the first inactive one.
  for (const auto& pooled : listPool)
    if (WikiItem* item = pooled.Get()) item->gameObject()->SetActive(false);
  for (const ScriptableWiki* entry : entries) {
    if (!entry) continue;
    WikiItem* item = nullptr;
    for (const auto& pooled : listPool)
      if (WikiItem* candidate = pooled.Get(); candidate && !candidate->gameObject()->activeSelf()) {
        item = candidate;
        break;
      }
    if (!item) {
      WikiItem* prefab = itemPrefab.Get();
      // Without a prefab the list stops at the items the pool could supply.
      if (!prefab) return;
      item = engine::Instantiate(prefab->gameObject(), content.Get())->GetComponent<WikiItem>();
      listPool.emplace_back(item);
    }
    item->Init(*entry);
    // Marks the item as taken, so the next entry gets another one.
    item->gameObject()->SetActive(true);
  }
}

}  // namespace spacetd
