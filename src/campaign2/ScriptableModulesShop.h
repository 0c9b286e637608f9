// ScriptableModulesShop: the designer catalogue of ship modules ("Campaign2/ModulesShop"), each
// built into a module template: its model, hull, energy, price, shop switch and turret spots.
//
//   {"modules": [{"name": "Bow1", "type": "Forward", "length": 12, "credits": 8000, "crystals": 3000,
//     "model": "Campaign2.Bow", "hull": {"baseValue": 1000, "incValue": 100},
//     "energy": [20, 10, 10, 30], "visibleInShop": {"start": "01.12.2024", "end": "31.12.2024"},
//     "collider": [6, 4, 12], "spots": [{"position": [0, 2, 2], "size": "Medium", "side": "ForwardAngle"}]}],
//    "ship": {"modules": ["Bow1", "Hold1", "Engine1"], "turrets": ["Twin Blaster", "", ...],
//             "baseDistribution": [0, 10, 0, 20], "maxModules": 5}}
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign2/Campaign2Types.h"
#include "campaign2/EnergyDistribution.h"
#include "campaign2/UpgradeProp.h"
#include "platform/engine/Ref.h"
#include "platform/math/Math.h"
#include "platform/storage/ScriptableObject.h"

namespace engine {
class GameObject;
}

namespace spacetd {

class ShipModule;

/// A turret spot as the catalogue describes it.
struct ModuleSpotData {
  engine::Vector3 position{0, 0, 0};
  engine::Vector3 rotation{0, 0, 0};
  ETurretPrefab size = ETurretPrefab::Small;
  EEnemySide side = EEnemySide::None;
  float maxAngle = 90;
};

struct ModuleData {
  std::string name;
  EModuleType type = EModuleType::Middle;
  float length = 15;
  int credits = 10000;
  int crystals = 5000;
  std::string model;
  std::string icon;
  UpgradeProp hull;
  EnergyDistribution energy;
  std::optional<std::pair<std::string, std::string>> shopDates;
  engine::Vector3 collider{6, 4, 15};
  std::vector<ModuleSpotData> spots;
  /// Where the engine flames burn, blowing backward (a back module's engines).
  std::vector<engine::Vector3> engines;
};

/// The ship the campaign starts with.
struct StartingShip {
  std::vector<std::string> modules;
  /// Turret names by spot, front module first; an empty name leaves the spot empty.
  std::vector<std::string> turrets;
  EnergyDistribution baseDistribution;
  int maxModules = 5;
};

class ScriptableModulesShop : public engine::ScriptableObject {
 public:
  static constexpr const char* kPath = "Campaign2/ModulesShop";
  /// The code alphabet: "0" to "9", then "a" to "v".
  static const std::string& CharCodes();

  std::vector<ModuleData> definitions;
  StartingShip ship;

  /// Refuses an asset whose starting ship would have no energy to split (maxPower 0), naming the field.
  void Load(const engine::JsonReader& reader) override;

  void Init();
  /// The module templates, in the asset's order.
  std::vector<ShipModule*> Modules();
  /// The templates in natural name order, as the shop lists them and the codes count them.
  std::vector<ShipModule*> SortedModules();
  ShipModule* GetModuleByName(const std::string& name);
  ShipModule* GetModuleByCode(EModuleType kind, char code);

 private:
  engine::GameObject* BuildTemplate(const ModuleData& data) const;

  // The templates live in the template space, which a new run clears: they are made again then.
  std::vector<engine::Ref<ShipModule>> templates_;
  bool initiated_ = false;
};

}  // namespace spacetd
