// The front end's one way to change scenes: by build index, through the loading screen.
#pragma once

namespace spacetd {

/// Loads the scene of that build index behind the loading screen; `autoload` goes on without
/// waiting for the player, `tipGroup` picks the tips (0 first campaign and survival, 1 second
/// campaign).
void ChangeScene(int buildIndex, bool autoload, int tipGroup);

}  // namespace spacetd
