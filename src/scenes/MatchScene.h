// The multiplayer match scene (build index 2): the match hub, the match controller with one
// settings component per lobby mode, the station's spots, the count-in popup, the in-game
// buttons, ping and clock, the results window and the reconnection window.
#pragma once

namespace spacetd {

void BuildMatchScene();

}  // namespace spacetd
