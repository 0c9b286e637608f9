// TabPages.
#include "frontend/TabPages.h"

#include "frontend/TabGroup.h"

namespace spacetd {

// Ties each tab's click to the page of the same index. On enabling, it settles on one index,
// selects that tab so that the group's colours agree, and opens the page itself, because Select
// raises no onClick.
void TabPages::Awake() {
  for (size_t i = 0; i < tabs.size(); ++i)
    if (TabButton* tab = tabs[i].Get()) tab->onClick.Subscribe([this, i] { OpenPage(static_cast<int>(i)); }, this);
}

void TabPages::OnEnable() {
  // The tabs are enabled after their holder: a default tab wins over the one selected last time.
  int index = 0, byDefault = -1;
  for (size_t i = 0; i < tabs.size(); ++i) {
    TabButton* tab = tabs[i].Get();
    if (tab && tab->group && tab->group->SelectedTab() == tab) index = static_cast<int>(i);
    if (tab && tab->selectByDefault && byDefault < 0) byDefault = static_cast<int>(i);
  }
  // With tab 2 selected last time and tab 1 the default, index is 2 and byDefault 1, so page 1
  // opens.
  if (byDefault >= 0) index = byDefault;
  if (index < static_cast<int>(tabs.size()))
    if (TabButton* tab = tabs[static_cast<size_t>(index)].Get()) tab->Select();
  OpenPage(index);
}

// An index without a page hides them all, yet is still remembered and reported.
void TabPages::OpenPage(int index) {
  open_ = index;
  for (size_t i = 0; i < pages.size(); ++i)
    if (engine::GameObject* page = pages[i].Get()) page->SetActive(static_cast<int>(i) == index);
  onPageOpened.Invoke(index);
}

}  // namespace spacetd
