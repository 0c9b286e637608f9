// MatchHud: the match's event feed, radio queue, music, progress bar, score counter, the mode's
// information window and the match menu (Escape or the menu button: back to the game, to the main
// menu, or out of the game; the room is left in each case but the first), and the "hud" script
// commands that show and drive them.
#pragma once

namespace engine {
class GameObject;
}

namespace spacetd {

class LobbyManager;

/// Called by the match scene's builder with the match canvas.
void BuildMatchHud(engine::GameObject* canvas, LobbyManager& hub);

}  // namespace spacetd
