// QuitHandler.
#include "frontend/QuitHandler.h"

#include "frontend/MenuController.h"
#include "platform/input/Input.h"

namespace spacetd {

// Turns a release of Escape into at most one step back: the first active window in list order is
// hidden, and the quit window appears only when none of them was active.
void QuitHandler::Update() {
  if (engine::Input::GetKeyUp(engine::EKeyCode::Escape)) Back();
}

void QuitHandler::Back() {
  engine::GameObject* quit = quitWindow.Get();
  if (quit && quit->activeSelf()) return;
  if (MenuController* controller = menu.Get()) {
    for (const auto& window : controller->listWindows) {
      engine::GameObject* object = window.Get();
      if (object && object->activeSelf()) {
        object->SetActive(false);
        return;
      }
    }
  }
  if (quit) quit->SetActive(true);
}

}  // namespace spacetd
