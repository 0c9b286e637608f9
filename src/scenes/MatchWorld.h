// MatchWorld: what the warp-gate modes add to the match scene: the light and the mode's sky, the
// effect services, the station with its match spot sets, the gate, ship, rocket and flash
// templates, the network objects of the gate modes, the two modes' settings with their spawners,
// the gates counter, and the "warp" script commands that drive and show a match headless.
#pragma once

namespace engine {
class GameObject;
}

namespace spacetd {

class LobbyManager;
class NetController;

/// Called by the match scene's builder once the hub, the controller and the canvas exist (before
/// the scene starts, so the hub wakes with its station and its mode's settings in place).
void BuildMatchWorld(LobbyManager& hub, NetController& controller, engine::GameObject* canvas);

}  // namespace spacetd
