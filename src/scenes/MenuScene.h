// The main menu scene (build index 0): the main menu with its windows (new game with the
// nickname, load with its two tabs, settings, wiki, privacy, rate prompt, new-version notice,
// quit), the gliding menu camera and the background ship waves. Everything on screen sits under
// the canvas "Menu".
#pragma once

namespace engine {
class GameObject;
}

namespace spacetd {

class SaveItem;

void BuildMenuScene();

/// An inactive row of a first-campaign or survival load list under `parent`: title, nickname,
/// date, money, the turret slots, load and delete (the menu's load window and the campaign's
/// defeat window).
SaveItem* BuildSaveRow(engine::GameObject* parent);

}  // namespace spacetd
