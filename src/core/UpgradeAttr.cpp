// UpgradeAttr.
#include "core/UpgradeAttr.h"

#include "core/PlayerController.h"
#include "rounds/PlayerUI.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

void UpgradeAttr::Load(const engine::JsonReader& reader) {
  level = reader.Int("level", level);
  isEnabled = reader.Bool("isEnabled", isEnabled);
  minValue = reader.Float("minValue", minValue);
  maxValue = reader.Float("maxValue", maxValue);
  maxLevel = reader.Int("maxLevel", maxLevel);
  if (maxLevel < 1) reader.Fail("maxLevel", "must be at least 1");
  baseCost = reader.Int("baseCost", baseCost);
  addCostPerLvl = reader.Int("addCostPerLvl", addCostPerLvl);
  availabeAfterLvl = reader.Int("availabeAfterLvl", availabeAfterLvl);
  baseCrystals = reader.Int("baseCrystals", baseCrystals);
  addCrystalsPerLvl = reader.Int("addCrystalsPerLvl", addCrystalsPerLvl);
}

void UpgradeAttr::DoUpgrade(bool fakeUpgrade) {
  PlayerController::Credits -= UpgradeCost();
  PlayerController::Crystals -= UpgradeCrystals();
  if (!fakeUpgrade) ++level;
  PlayerUI::UpdateUI();
}

}  // namespace spacetd
