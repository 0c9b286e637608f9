// The battle scene's turret shop, upgrade and inventory windows, and the HUD buttons that open
// them between rounds. Everything sits under the HUD's canvas: "Hud/Shop", "Hud/Upgrade",
// "Hud/Inventory" and the buttons "Hud/Buttons2/Shop", ".../Upgrade", ".../Inventory".
#pragma once
#include <ostream>

namespace engine {
class GameObject;
}

namespace spacetd {

class PlayerUI;
class Station;

/// Builds the three windows and their buttons and registers them with the HUD.
void BuildShopWindows(engine::GameObject* hudRoot, PlayerUI& hud, Station* station);

/// The second campaign's turret shop and upgrade window ("Hud/Shop", "Hud/Upgrade"), acting on
/// the spot chosen in the ship's spot menu.
void BuildCampaign2ShopWindows(engine::GameObject* hudRoot);

/// Script reports: the owned turrets with their slots and levels; the station's upgrades.
void PrintInventory(std::ostream& out);
void PrintStation(std::ostream& out);

}  // namespace spacetd
