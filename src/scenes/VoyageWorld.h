// VoyageWorld: what the co-op voyage adds to the match scene: its content and asset classes, the
// camera rig with the aim camera, the warp effect and the star field, the shared ship's
// template with its seats and turrets, the network objects of the ship, seats, objective bar and
// enemy ships, the mode's settings, the step sequence, the seat window, the fire button and the
// commander chooser, and the "voyage" script commands that drive and show a voyage headless.
#pragma once

namespace engine {
class GameObject;
}

namespace spacetd {

class LobbyManager;
class NetController;

/// True when the room being joined plays the co-op voyage.
bool RoomPlaysVoyage();
/// Called by the match scene's builder after the match world, before the scene starts.
void BuildVoyageWorld(LobbyManager& hub, NetController& controller, engine::GameObject* canvas);

}  // namespace spacetd
