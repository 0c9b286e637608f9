// UpgradeProp: a levelled value with geometric prices and half refunds; every module's hull is one.
#pragma once

namespace engine {
class JsonReader;
}

namespace spacetd {

class UpgradeProp {
 public:
  float baseValue = 1000;
  float incValue = 100;
  int maxLevel = 10;
  int baseCredits = 100;
  float multPovLevelCredits = 1.1f;
  int baseCrystals = 100;
  float multPovLevelCrystals = 1.1f;

  UpgradeProp() { SetLevel(0); }

  /// Prices, refunds and value at that level, in single precision, each truncated toward zero.
  void SetLevel(int level);
  /// New base prices (truncated), then the current level's figures again.
  void SetCosts(float credits, float crystals);
  /// One level up, unless at the top.
  void DoUpgrade();
  /// Designer fields, where the asset gives them.
  void Load(const engine::JsonReader& reader);

  int Level() const { return level_; }
  bool HasMaxLevel() const { return level_ >= maxLevel; }
  float BaseValue() const { return baseValue; }
  float IncValue() const { return incValue; }
  float CurrentValue = 1000;
  /// The price of the next level.
  int Credits = 100;
  int Crystals = 100;
  /// Half of what levels 0 through the current one cost.
  int RefundCredits = 49;
  int RefundCrystals = 49;

 private:
  int level_ = 0;
};

}  // namespace spacetd
