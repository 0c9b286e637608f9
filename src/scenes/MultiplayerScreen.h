// The main menu's multiplayer screen: its views, rows, the connection object and the error popup.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

/// Builds the screen (inactive) under the menu's canvas; opening it connects.
engine::GameObject* BuildMultiplayerScreen(engine::GameObject* canvas);

}  // namespace spacetd
