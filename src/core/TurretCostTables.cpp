// TurretCostTables.
#include "core/TurretCostTables.h"

#include "platform/storage/JsonReader.h"

namespace spacetd {

// Resets both tables before reading, so a block missing from the asset gives default factors
// instead of values from an earlier load.
void TurretCostTables::Load(const engine::JsonReader& reader) {
  credits = UpgradeCost{};
  crystals = UpgradeCost{};
  if (reader.Has("credits")) credits.Load(reader.Object("credits"));
  if (reader.Has("crystals")) crystals.Load(reader.Object("crystals"));
}

}  // namespace spacetd
