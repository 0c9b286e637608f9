// The battle HUD's target cursors: the layers, widget templates and the scene's cursor manager
// setup (frames, off-screen arrows, health rings and lead markers of the enemy ships).
#pragma once

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace spacetd {

/// Puts the cursor and marker layers first under the HUD root (so buttons draw over them) and
/// hands the templates to the scene's cursor manager.
void BuildTargetCursors(engine::GameObject& hudRoot, engine::RectTransform& playerCursor);

}  // namespace spacetd
