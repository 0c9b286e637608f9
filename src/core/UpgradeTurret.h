// UpgradeTurret: a turret's price and its ten upgrade attributes, and the operations that buy a
// level, push the attribute values into the turret's weapon and aiming system, compute refunds,
// convert the turret to and from its saved record (skin included) and apply upgrades that arrive
// from the network.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/TurretFilter.h"
#include "core/UpgradeAttr.h"
#include "core/MemoLocalization.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace spacetd {

struct BotPurse;
class ScriptableBasicSkin;
class TurretSkin;
class TurretState;
class TurretState2;
class ZTurretSystem;
class ZWeapon;
struct UpgradeCost;

/// What selling a turret pays back.
struct TurretRefund {
  int credits = 0;
  int crystals = 0;
};

class UpgradeTurret : public engine::Component {
  ENGINE_COMPONENT(UpgradeTurret)
 public:
  std::string uniqueChar = "0";  ///< one-character catalogue code
  TurretFilter filter;            ///< unlock condition
  bool needToNotify = false;      ///< announce once when it becomes available
  float creditsMultiplier = 1;
  int crystalsAfterLvl = 5;
  float crystalsMultiplier = 1;
  int credits = 0;   ///< price in credits
  int crystals = 0;  ///< price in crystals
  TurretLocalization localization;  ///< the name in four languages
  TurretLocalization description;
  std::string icon;    ///< the inventory picture (a sprite name)
  std::string sprite;  ///< the shop picture

  // The ten attributes, in the order that is also their upgrade id.
  UpgradeAttr accuracy, damage, DPS, ammoSpeed, ammoTurningSpeed, rotateSpeed, fireRate, heatCapacity, heatPerShot,
      heatPerSecond;

  static constexpr int kAttributeCount = 10;
  /// The attribute with that upgrade id (0..9), or null.
  UpgradeAttr* Attribute(int upgradeId);
  const UpgradeAttr* Attribute(int upgradeId) const { return const_cast<UpgradeTurret*>(this)->Attribute(upgradeId); }

  void Init();
  /// Initialises a catalogue template afresh and prices its upgrades from the two cost tables.
  void InitPrefab(const UpgradeCost& creditTable, const UpgradeCost& crystalTable);
  /// Every attribute's prices from the turret's price and the two cost tables.
  void InitUpgradeCost(const UpgradeCost& creditTable, const UpgradeCost& crystalTable);
  bool initiated() const { return initiated_; }
  /// The aiming system and the weapon on the turret's object (found on first use).
  ZTurretSystem* TurretSystem();
  ZWeapon* Weapon();
  int BarrelsAmount() const { return static_cast<int>(barrelsAmount_); }
  float barrelsAmount() const { return barrelsAmount_; }
  /// The upgrade ids of the enabled attributes, in the fixed order.
  const std::vector<int>& listUpgrades() const { return listUpgrades_; }
  int maxUpgradesCount() const { return maxUpgradesCount_; }

  // [SECTION] Buying the turret and its levels
  /// The balance holds the turret's price.
  bool CanBuy() const;
  /// Pays the turret's price, testing the balance again as it pays: false, changing nothing,
  /// when the balance no longer holds it. Every purchase of a turret pays through this.
  bool PayPrice() const;
  bool CanDoUpgrade(const UpgradeAttr& attribute) const;
  bool CanBotUpgrade(const BotPurse& bot, const UpgradeAttr& attribute) const;
  /// Buys the next level of the attribute with that id and applies it; false when it cannot be
  /// paid, is at its top level or does not exist on this turret.
  bool Upgrade(int upgradeId, bool fakeUpgrade);
  bool UpgradeAccuracy(bool fakeUpgrade) { return Upgrade(0, fakeUpgrade); }
  bool UpgradeDamage(bool fakeUpgrade) { return Upgrade(1, fakeUpgrade); }
  bool UpgradeDPS(bool fakeUpgrade) { return Upgrade(2, fakeUpgrade); }
  bool UpgradeAmmoSpeed(bool fakeUpgrade) { return Upgrade(3, fakeUpgrade); }
  bool UpgradeAmmoTurningSpeed(bool fakeUpgrade) { return Upgrade(4, fakeUpgrade); }
  bool UpgradeRotateSpeed(bool fakeUpgrade) { return Upgrade(5, fakeUpgrade); }
  bool UpgradeFireRate(bool fakeUpgrade) { return Upgrade(6, fakeUpgrade); }
  bool UpgradeHeatCapacity(bool fakeUpgrade) { return Upgrade(7, fakeUpgrade); }
  bool UpgradeHeatPerShot(bool fakeUpgrade) { return Upgrade(8, fakeUpgrade); }
  bool UpgradeHeatPerSecond(bool fakeUpgrade) { return Upgrade(9, fakeUpgrade); }
  /// An upgrade received from the match: ids 0..9 raise that attribute a level (never past the
  /// top) and apply it; other ids do nothing.
  void ApplyNet(uint8_t upgradeId);

  // [SECTION] Progress and refunds
  /// Bought levels of the enabled attributes over their top levels (0 without attributes).
  float UpgradesComplete();
  int TotalUpgrades() const;
  /// Half the turret's price and half of what its levels cost.
  int RefundCredits() const;
  int RefundCrystals() const;
  /// The refund of a turret carrying the record's levels, computed on a copy of the attributes:
  /// this turret is left unchanged. Levels are taken within 0..top level.
  TurretRefund RefundFor(const TurretState& record) const;

  // [SECTION] Figures for the shop and inventory
  float GetTurretDPS() const;
  float GetTurretMaxDPS() const;
  float GetTurretHeat() const;
  float GetTurretMaxHeat() const;
  /// The turret's name in the current language (its object name when no text is given).
  std::string LocalizationName() const;

  // [SECTION] Attribute values into the weapon and aiming system
  void ApplyAccuracy();
  void ApplyDamage();
  void ApplyDPS();
  void ApplyAmmoSpeed();
  void ApplyAmmoTurningSpeed();
  void ApplyRotateSpeed();
  void ApplyFireRate();
  void ApplyHeatCapacity();
  void ApplyHeatPerShot();
  void ApplyHeatPerSecond();
  void ApplyAll();
  /// The Apply operation of the attribute with that id.
  void Apply(int upgradeId);

  /// Switches the aiming system on or off and stops firing.
  void EnableTurret(bool enable);

  // [SECTION] Skins
  /// The skin component on the object, looked up once.
  TurretSkin* GetTurretSkin();
  void ApplySkin(ScriptableBasicSkin* skin, bool doChecks);
  void ApplySkin(ScriptableBasicSkin* skin, bool useColor, const engine::Color& color, bool doChecks);
  void ApplyColor(const engine::Color& color);
  void ApplySkinEmission(const engine::Color& color);
  /// A bot's skin from catalogue indices (1-based, 0 for none), without availability checks.
  void LoadBotSkin(uint8_t skinId, uint8_t colorId, uint8_t emissionId);

  // [SECTION] Saved records
  /// Writes the name and every attribute's top level.
  void SaveMaxToState(TurretState& state) const;
  /// Writes the name, the ten levels and, when a skin is worn, the skin, colour flag and colours.
  void SaveDataToState(TurretState& state) const;
  /// Takes the ten levels from the record, applies them and wears the record's skin, colour and
  /// glow when they are available (or skipCheck, for other players' turrets).
  void LoadDataFromState(const TurretState& state, bool skipCheck = false);
  /// A second-campaign record: its turret, checked.
  void LoadDataFromState2(const TurretState2& state);

 private:
  engine::Ref<ZTurretSystem> turretSystem_;
  engine::Ref<ZWeapon> weapon_;
  engine::Ref<TurretSkin> turretSkin_;
  bool skinLooked_ = false;
  float barrelsAmount_ = 1;
  bool initiated_ = false;
  int maxUpgradesCount_ = 0;
  float upgradesComplete_ = 0;
  std::vector<int> listUpgrades_;  // ids, so that copies stay right
};

}  // namespace spacetd
