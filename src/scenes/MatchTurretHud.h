// MatchTurretHud: what the player's turrets need in the match scene: the cooling source, the skin
// catalogue and target cursors, the aim camera rig above the selected spot with its cursor, the
// fire button, the heat bar, the shop, upgrade and inventory windows opened by the in-game
// buttons; and the "turrets" script commands that show turrets, inventories, station levels and
// bots, and watch the bots' shots.
#pragma once

namespace engine {
class GameObject;
}

namespace spacetd {

class LobbyManager;
class NetController;

/// Called by the match scene's builder after the in-game buttons and the match world exist.
void BuildMatchTurretHud(LobbyManager& hub, NetController& controller, engine::GameObject* canvas);

}  // namespace spacetd
