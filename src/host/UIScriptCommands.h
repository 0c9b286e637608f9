// Script commands that press and read the interface as a player would.
#pragma once

namespace spacetd {

/// tap, press, move, moveby, release, finger, drag, key, keydown, keyup, type, print, state,
/// expect, screenshot.
void RegisterUIScriptCommands();

}  // namespace spacetd
