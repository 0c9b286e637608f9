// UpgradeProp: the price formulas, kept in float as the shop has always charged them.
#include "campaign2/UpgradeProp.h"

#include <cmath>

#include "platform/storage/JsonReader.h"

namespace spacetd {

namespace {

// Half the sum of the prices of levels 0..level. The product is taken before the division, left
// to right, in float: that is what gives 49 for a base of 100 (not 50), and players' refunds
// have always been these figures.
int Refund(int base, float factor, int level) {
  if (factor == 1.0f) return static_cast<int>(static_cast<float>(base) * static_cast<float>(level + 1) * 0.5f);
  float grown = std::pow(factor, static_cast<float>(level + 1)) - 1.0f;
  float value = static_cast<float>(base) * 0.5f * grown / (factor - 1.0f);
  return static_cast<int>(value);
}

int Price(int base, float factor, int level) {
  return static_cast<int>(static_cast<float>(base) * std::pow(factor, static_cast<float>(level)));
}

}  // namespace

void UpgradeProp::SetLevel(int level) {
  level_ = level;
  Credits = Price(baseCredits, multPovLevelCredits, level);
  Crystals = Price(baseCrystals, multPovLevelCrystals, level);
  RefundCredits = Refund(baseCredits, multPovLevelCredits, level);
  RefundCrystals = Refund(baseCrystals, multPovLevelCrystals, level);
  CurrentValue = baseValue + incValue * static_cast<float>(level);
}

void UpgradeProp::SetCosts(float credits, float crystals) {
  baseCredits = static_cast<int>(credits);
  baseCrystals = static_cast<int>(crystals);
  SetLevel(level_);
}

void UpgradeProp::DoUpgrade() {
  if (level_ < maxLevel) SetLevel(level_ + 1);
}

void UpgradeProp::Load(const engine::JsonReader& reader) {
  baseValue = reader.Float("baseValue", baseValue);
  incValue = reader.Float("incValue", incValue);
  maxLevel = reader.Int("maxLevel", maxLevel);
  baseCredits = reader.Int("baseCredits", baseCredits);
  multPovLevelCredits = reader.Float("multPovLevelCredits", multPovLevelCredits);
  baseCrystals = reader.Int("baseCrystals", baseCrystals);
  multPovLevelCrystals = reader.Float("multPovLevelCrystals", multPovLevelCrystals);
  if (!(baseValue > 0)) reader.Fail("baseValue", "must be above 0");
  if (maxLevel < 0) reader.Fail("maxLevel", "must not be negative");
  SetLevel(0);
}

}  // namespace spacetd
