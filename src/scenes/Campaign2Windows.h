// The second campaign's editing widgets and round windows: the turret-spot menu, the priority
// editor, the module editor, the turret shop, upgrade and inventory windows, the heat bars, the
// module health bars, the results and defeat windows and photo mode, all under the HUD canvas;
// and the ship camera's pointer, which turns presses, taps and drags on the ship into the ship's
// editing gestures.
#pragma once
#include <ostream>

namespace engine {
class Component;
class GameObject;
class Transform;
}  // namespace engine

namespace spacetd {

class Campaign2;
class ScriptableModulesShop;

struct Campaign2Rig {
  engine::Transform* anchor = nullptr;    ///< follows the ship; the turret view re-parents it
  engine::Transform* rotation = nullptr;  ///< inside the anchor
  engine::Transform* lens = nullptr;      ///< the camera itself
  engine::Component* shipCamera = nullptr;
};

/// Builds everything on the controller's object and under the HUD canvas, and fills the
/// controller's references; call before the controller's object is activated.
void BuildCampaign2Windows(Campaign2& campaign, engine::GameObject* hudRoot, ScriptableModulesShop& shop,
                           const Campaign2Rig& rig);

/// Script report: the spots' window points (pixels from the top-left), the open widgets.
void PrintCampaign2Editing(std::ostream& out);

}  // namespace spacetd
