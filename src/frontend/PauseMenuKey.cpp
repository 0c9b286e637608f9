// PauseMenuKey.
#include "frontend/PauseMenuKey.h"

#include "frontend/DarkLoader.h"
#include "platform/input/Input.h"

namespace spacetd {

// Toggles the pause menu when Escape is released, so holding the key down does not flip it
// repeatedly.
void PauseMenuKey::Update() {
  if (!engine::Input::GetKeyUp(engine::EKeyCode::Escape)) return;
  IngameMenu* pause = menu.Get();
  if (!pause || DarkLoader::AreWeFading()) return;
  if (pause->IsOpen())
    pause->GameContinue();
  else
    pause->Open();
}

}  // namespace spacetd
