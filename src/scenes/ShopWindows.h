// The battle scene's turret shop, upgrade and inventory windows, and the HUD buttons that open
// them between rounds. Everything sits under the HUD's canvas: "Hud/Shop", "Hud/Upgrade",
// "Hud/Inventory" and the buttons "Hud/Buttons2/Shop", ".../Upgrade", ".../Inventory".
#pragma once
#include <ostream>
#include <vector>

#include <string>

#include "platform/engine/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace engine {
class GameObject;
class RectTransform;
class Transform;
}

namespace spacetd {

class PlayerUI;
class Station;

/// Builds the three windows and their buttons and registers them with the HUD.
void BuildShopWindows(engine::GameObject* hudRoot, PlayerUI& hud, Station* station);

/// The second campaign's turret shop and upgrade window ("Hud/Shop", "Hud/Upgrade"), acting on
/// the spot chosen in the ship's spot menu.
void BuildCampaign2ShopWindows(engine::GameObject* hudRoot);

/// The match's turret shop, upgrade and inventory windows ("Shop", "Upgrade", "Inventory" under
/// the canvas), their buttons bound to the match's handlers; the match's own HUD buttons open
/// them. Returns the three windows.
std::vector<engine::GameObject*> BuildMatchShopWindows(engine::GameObject* root, Station* station);

/// Where a turret preview's camera stands and looks, from the turret spot, and its lens.
struct PreviewLens {
  engine::Vector3 eyeAt{2.0f, 1.5f, 2.9f};
  engine::Vector3 lookAt{0, 0.4f, 0};
  float fieldOfView = 38;
};
/// A turret spot at `where`, far from the battle, filmed by a camera of its own into `frame`
/// (`cover` hides the frame while nothing is shown); built inactive, the spot in `spot`.
engine::GameObject* BuildPreview(const std::string& name, engine::Vector3 where, engine::RectTransform* frame,
                                 engine::GameObject* cover, engine::Ref<engine::Transform>& spot, const PreviewLens& look = {});

/// The backdrop of a window of `windowSize` around a preview's hole: four panels in `face`, so the
/// preview camera's picture shows through while the window still takes every tap inside it;
/// returns the cover that closes the hole while the preview is off.
engine::GameObject* CutPreviewHole(engine::GameObject* window, engine::Vector2 windowSize, engine::Vector2 holeSize, engine::Vector2 holeAt,
                                   engine::Color face);

/// Script reports: the owned turrets with their slots and levels; the station's upgrades.
void PrintInventory(std::ostream& out);
void PrintStation(std::ostream& out);

}  // namespace spacetd
