// The main menu scene (build index 0): the main menu with its windows (new game with the
// nickname, load with its two tabs, settings, wiki, privacy, rate prompt, new-version notice,
// quit), the gliding menu camera and the background ship waves. Everything on screen sits under
// the canvas "Menu".
#pragma once

namespace spacetd {

void BuildMenuScene();

}  // namespace spacetd
