// PauseMenuKey: the back key (Escape) in a game scene: it opens the pause menu, and closes it
// again when it is the menu that is open. It does nothing while a loading screen runs.
#pragma once
#include "frontend/IngameMenu.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class PauseMenuKey : public engine::Component {
  ENGINE_COMPONENT(PauseMenuKey)
 public:
  engine::Ref<IngameMenu> menu;

  void Update() override;
};

}  // namespace spacetd
