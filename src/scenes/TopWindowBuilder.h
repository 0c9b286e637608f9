// The top-100 window's scene objects: tabs for every mode's board, the scrolling list with its
// row templates, the loading and failed looks, and the menu's leaderboard client when the scene
// brings none of its own.
#pragma once
#include "platform/math/Math.h"

namespace engine {
class GameObject;
}

namespace spacetd {

class DreamloScores;
class Top100Window;

/// Builds the menu's top-100 window (inactive) under `canvas`. Without a client one is made on
/// the window, answering the demo board from its packaged file.
Top100Window* BuildTopWindow(engine::GameObject* canvas, DreamloScores* client = nullptr);

/// The game scene's top-100 window (inactive) under `parent`: the board of the running first
/// campaign or survival difficulty from `client`. Framed: a window with its title and a close
/// button; else only the list, for a panel that has its own frame.
Top100Window* BuildGameTopWindow(engine::GameObject* parent, DreamloScores& client, engine::Vector2 size, bool framed);

/// A scene that shows only the top-100 window, for looking at it and for scripts.
void BuildTopWindowScene();

}  // namespace spacetd
