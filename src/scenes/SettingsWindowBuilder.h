// The settings window of the main menu, built under a canvas: three tabs (graphics, audio,
// controls) with live previews, apply and undo buttons, save and back.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class Settings;

/// Builds the window "Settings" under `canvas`, hidden; showing its object opens it on the
/// graphics tab. Back re-applies the record (dropping previews) and hides it again.
Settings* BuildSettingsWindow(engine::GameObject* canvas);

}  // namespace spacetd
