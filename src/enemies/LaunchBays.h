// LaunchBays: the launch bays a turret model may carry over its guns' mouths, one per gun. Each
// bay has two sliding doors and the round it shows while open; its BarrelBayAnimation shuts the
// doors when that gun fires and opens them again shortly before the gun can fire again.
//
//   "model": {..., "bays": {"timeToOpen": 0.9, "mouth": 0.95, "closed": 0.09, "travel": 0.2,
//             "doorTime": 0.2, "door": [parts], "ammo": [parts], "openSound": "", "closeSound": ""}}
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace spacetd {

/// Builds the bays onto `guns` (gun i gets the bay of barrel i); names its models under `prefix`.
/// Settings of the wrong kind are refused with the field named (an asset error).
void BuildLaunchBays(engine::GameObject& root, const nlohmann::json& bays, const std::vector<engine::GameObject*>& guns,
                     const std::string& prefix);

}  // namespace spacetd
