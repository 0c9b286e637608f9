// UpgradeAttr: one upgradable attribute of a turret or the station: a level and a value range.
#pragma once

namespace engine {
class JsonReader;
}

namespace spacetd {

struct UpgradeAttr {
  int level = 0;
  bool isEnabled = false;
  float minValue = 0;   ///< at level 0
  float maxValue = 10;  ///< at maxLevel; below minValue where lower is better
  int maxLevel = 10;
  int baseCost = 100;
  int addCostPerLvl = 10;
  int availabeAfterLvl = 5;
  int baseCrystals = 10;
  int addCrystalsPerLvl = 2;

  /// The value at the current level, linear in the level.
  float CurrentValue() const { return ValueAt(level); }
  /// The next level's value, or the maximum at the top level.
  float UpgradeValue() const { return HasMaxLevel() ? maxValue : ValueAt(level + 1); }
  float AddValue() const { return (maxValue - minValue) / static_cast<float>(maxLevel); }
  bool HasMaxLevel() const { return level >= maxLevel; }
  /// Credits for the next level.
  int UpgradeCost() const { return baseCost + addCostPerLvl * (level + 1); }
  /// Crystals for the next level: none before `availabeAfterLvl`.
  int UpgradeCrystals() const {
    return level < availabeAfterLvl ? 0 : baseCrystals + (level - availabeAfterLvl) * addCrystalsPerLvl;
  }
  /// Pays the next level's price from the hub's balance and raises the level, unless `fakeUpgrade`
  /// (a match raises it when the upgrade comes back from the network). The balance is tested
  /// again as it pays: when it no longer holds the price nothing changes and false comes back.
  bool DoUpgrade(bool fakeUpgrade);
  void IncLevel() {
    if (level < maxLevel) ++level;
  }
  int GetLevel() const { return level; }
  void SetLevel(int value) { level = value; }

  /// Half the credits paid for the bought levels (integer, truncating).
  int RefundCredits() const {
    if (level <= 0) return 0;
    return level * (addCostPerLvl * (level + 1) + 2 * baseCost) / 4;
  }
  /// Half the crystals paid for the bought levels (integer, truncating): the first `d` levels past
  /// `availabeAfterLvl` cost base, base + inc, ... base + (d - 1) inc.
  int RefundCrystals() const {
    int d = level - availabeAfterLvl;
    if (d <= 0) return 0;
    return d * (addCrystalsPerLvl * (d - 1) + 2 * baseCrystals) / 4;
  }
  /// The share of a stat bar of full length `max` for the current value, the next level's value
  /// and the top value. A falling attribute (lower is better) fills by how far it is below `max`.
  float IndicatorValue(float max) const { return Indicator(CurrentValue(), max); }
  float IndicatorAddValue(float max) const { return Indicator(UpgradeValue(), max); }
  float IndicatorMaxUpgradeValue(float max) const { return Indicator(maxValue, max); }

  /// The prices from a turret's price and the catalogue's factors for this attribute: base and
  /// increment factors of the credit table (b, i) and of the crystal table (b2, i2).
  void SetUpgradeCosts(int credits, int crystals, float creditsMultiplier, float crystalsMultiplier,
                       int crystalsAfterLvl, float b, float i, float b2, float i2);

  /// Reads the designer values; missing fields keep their defaults.
  void Load(const engine::JsonReader& reader);

 private:
  float Indicator(float value, float max) const {
    if (max == 0) return 0;
    return minValue < maxValue ? value / max : (max - value) / max;
  }
  float ValueAt(int atLevel) const {
    if (maxLevel <= 0) return minValue;
    return minValue + (maxValue - minValue) * static_cast<float>(atLevel) / static_cast<float>(maxLevel);
  }
};

}  // namespace spacetd
