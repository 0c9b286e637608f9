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
  /// (a match raises it when the upgrade comes back from the network).
  void DoUpgrade(bool fakeUpgrade);
  void IncLevel() {
    if (level < maxLevel) ++level;
  }
  int GetLevel() const { return level; }
  void SetLevel(int value) { level = value; }

  /// Reads the designer values; missing fields keep their defaults.
  void Load(const engine::JsonReader& reader);

 private:
  float ValueAt(int atLevel) const {
    if (maxLevel <= 0) return minValue;
    return minValue + (maxValue - minValue) * static_cast<float>(atLevel) / static_cast<float>(maxLevel);
  }
};

}  // namespace spacetd
