// The battle HUD's round windows beyond the results: the level and round select window with its
// HUD button, the defeat window, the error popup, and survival's start button and spawner.
#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace spacetd {

class FadeToLevel;
class PlayerUI;
class TransitionWindow;

/// Builds them under the HUD's canvas `root` and wires them into the HUD.
void BuildRoundWindows(engine::GameObject* root, PlayerUI& hud, TransitionWindow* transition, FadeToLevel* fader,
                       engine::Transform* cameraRig);

/// The survival director, on its own object, taking the waves' box.
void BuildSurvivalSpawner(engine::Transform* spawnBox);

}  // namespace spacetd
