// UpgradeAttr.
#include "core/UpgradeAttr.h"

#include "core/Economy.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Reads an attribute's designer values, derives its prices from a turret's price and sells its
// next level. SetUpgradeCosts replaces the costs that Load has read.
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

// The price depends on the level, so payment comes before the raise. maxLevel is not tested here;
// UpgradeTurret::Upgrade tests it beforehand.
bool UpgradeAttr::DoUpgrade(bool fakeUpgrade) {
  if (!Economy::Pay(UpgradeCost(), UpgradeCrystals())) return false;
  // The HUD's counters read the balance every frame, so nothing needs telling.
  if (!fakeUpgrade) ++level;
  return true;
}

// Prices are truncated to whole units: 200 credits with b 0.5, i 0.25 and a multiplier of 1 give
// base 100 and step 50, so the first level costs 150.
void UpgradeAttr::SetUpgradeCosts(int credits, int crystals, float creditsMultiplier, float crystalsMultiplier,
                                  int crystalsAfterLvl, float b, float i, float b2, float i2) {
  baseCost = static_cast<int>(creditsMultiplier * (static_cast<float>(credits) * b));
  addCostPerLvl = static_cast<int>(creditsMultiplier * (static_cast<float>(credits) * i));
  availabeAfterLvl = crystalsAfterLvl;
  baseCrystals = static_cast<int>(crystalsMultiplier * (static_cast<float>(crystals) * b2));
  addCrystalsPerLvl = static_cast<int>(crystalsMultiplier * (static_cast<float>(crystals) * i2));
}

}  // namespace spacetd
