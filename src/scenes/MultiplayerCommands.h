// The multiplayer screen's script commands: waits on the room service and a report of the session.
#pragma once

namespace spacetd {

void RegisterMultiplayerCommands();

}  // namespace spacetd
