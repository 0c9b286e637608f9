// The top-100 window's scene objects: tabs for every mode's board, the scrolling list with its
// row templates, the loading and failed looks, and the menu's leaderboard client when the scene
// brings none of its own.
#pragma once

namespace engine {
class GameObject;
}

namespace spacetd {

class DreamloScores;
class Top100Window;

/// Builds the menu's top-100 window (inactive) under `canvas`. Without a client one is made on
/// the window, answering the demo board from its packaged file.
Top100Window* BuildTopWindow(engine::GameObject* canvas, DreamloScores* client = nullptr);

/// A scene that shows only the top-100 window, for looking at it and for scripts.
void BuildTopWindowScene();

}  // namespace spacetd
