// TurretCostTables: the designer asset that holds the catalogue's credit and crystal cost tables.
#pragma once
#include "core/UpgradeCost.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

/// The two cost tables of the catalogue, a designer asset ("TurretCosts"):
///   {"credits": {"damage": 0.1, "incDamage": 0.1, ...}, "crystals": {...}}
class TurretCostTables : public engine::ScriptableObject {
 public:
  UpgradeCost credits;
  UpgradeCost crystals;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
