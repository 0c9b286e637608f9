// QuitHandler: the back key in the main menu. It closes the first open window of the menu's
// list, and with none open asks whether to quit; while that question shows, the key does nothing.
#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

class MenuController;

class QuitHandler : public engine::Component {
  ENGINE_COMPONENT(QuitHandler)
 public:
  engine::Ref<MenuController> menu;
  engine::Ref<engine::GameObject> quitWindow;

  void Update() override;
  /// What one release of the back key does.
  void Back();
};

}  // namespace spacetd
