// The pause menu of a game scene: a MENU button in the top-right corner, the back key, and the
// menu window with the in-game settings and continue, main menu and quit.
#pragma once

namespace spacetd {

class IngameMenu;

/// Builds the pause menu on a canvas of its own above the scene's HUD.
IngameMenu* BuildPauseMenu(bool showRestart = false);

}  // namespace spacetd
