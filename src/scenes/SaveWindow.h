// The save window of a game scene: a name field, SAVE and CLOSE, under the given canvas. It starts
// hidden; SaveMenu::Popup shows it (the pause menu's save button).
#pragma once

namespace engine {
class GameObject;
}

namespace spacetd {

class IngameMenu;
class SaveMenu;

SaveMenu* BuildSaveWindow(engine::GameObject* canvas);
/// Shows the pause menu's save button and opens a save window above the menu with it.
SaveMenu* AddSaveWindow(IngameMenu& pauseMenu);

}  // namespace spacetd
