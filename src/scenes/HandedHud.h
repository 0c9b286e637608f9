// HandedHud: what the settings' Show FPS, Left/Right side and Control panel indent act on in a
// game scene's HUD: the frame counter, and the panel of the controls a thumb works (fire, turret
// switch, heat bar), which is laid out for the left hand and mirrored for the right.
#pragma once
#include <initializer_list>

#include "platform/engine/GameObject.h"
#include "platform/math/Math.h"
#include "platform/ui/Text.h"

namespace spacetd {

/// A frame counter "Fps" (its label "Fps/Text") on the canvas at `position` from `anchor`, shown
/// exactly when Show FPS is set when the scene starts.
engine::Text* BuildFrameCounter(engine::GameObject* canvas, engine::Vector2 anchor, engine::Vector2 position);

/// A full-screen panel "Controls" on the canvas, mirrored across the screen for the right hand
/// and moved in from the screen edge by the indent; each control is moved into it where it
/// stands, and turned back when mirrored so that it reads the right way. With
/// `designedForTheRight`, the controls were placed for the right hand and are first mirrored
/// to the left-hand layout the panel starts from.
engine::GameObject* BuildHandedControls(engine::GameObject* canvas, std::initializer_list<engine::GameObject*> controls,
                                        bool designedForTheRight);

}  // namespace spacetd
