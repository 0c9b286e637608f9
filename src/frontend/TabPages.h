// TabPages: the pages behind a row of tabs. Selecting tab i shows page i, hides the others and
// raises onPageOpened(i); when the holder is enabled the default tab's page opens (else the
// selected tab's, else the first).
#pragma once
#include <vector>

#include "frontend/TabButton.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class TabPages : public engine::Component {
  ENGINE_COMPONENT(TabPages)
 public:
  std::vector<engine::Ref<TabButton>> tabs;
  std::vector<engine::Ref<engine::GameObject>> pages;
  engine::Event<int> onPageOpened;

  void OpenPage(int index);
  int openPage() const { return open_; }

  void Awake() override;
  void OnEnable() override;

 private:
  int open_ = -1;
};

}  // namespace spacetd
