// UpgradeTurret: a turret's price and its ten upgrade attributes, and the operations that push
// the attribute values into the turret's weapon and aiming system. Buying levels, refunds, skins
// and saved records build on this.
#pragma once
#include <string>
#include <vector>

#include "core/UpgradeAttr.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class ZTurretSystem;
class ZWeapon;
class TurretState;

class UpgradeTurret : public engine::Component {
  ENGINE_COMPONENT(UpgradeTurret)
 public:
  std::string uniqueChar = "0";  ///< one-character catalogue code
  float creditsMultiplier = 1;
  int crystalsAfterLvl = 5;
  float crystalsMultiplier = 1;
  int credits = 0;   ///< price in credits
  int crystals = 0;  ///< price in crystals

  // The ten attributes, in the order that is also their upgrade id.
  UpgradeAttr accuracy, damage, DPS, ammoSpeed, ammoTurningSpeed, rotateSpeed, fireRate, heatCapacity, heatPerShot,
      heatPerSecond;

  static constexpr int kAttributeCount = 10;
  /// The attribute with that upgrade id (0..9), or null.
  UpgradeAttr* Attribute(int upgradeId);
  const UpgradeAttr* Attribute(int upgradeId) const { return const_cast<UpgradeTurret*>(this)->Attribute(upgradeId); }

  void Init();
  /// Initialises a catalogue template afresh.
  void InitPrefab();
  bool initiated() const { return initiated_; }
  /// The aiming system and the weapon on the turret's object (found on first use).
  ZTurretSystem* TurretSystem();
  ZWeapon* Weapon();
  int BarrelsAmount() const { return static_cast<int>(barrelsAmount_); }
  /// The upgrade ids of the enabled attributes, in the fixed order.
  const std::vector<int>& listUpgrades() const { return listUpgrades_; }
  int maxUpgradesCount() const { return maxUpgradesCount_; }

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

  /// Switches the aiming system on or off and stops firing.
  void EnableTurret(bool enable);

  /// Writes the name and the ten levels into the record.
  void SaveDataToState(TurretState& state) const;
  /// Takes the ten levels from the record and applies them.
  void LoadDataFromState(const TurretState& state);

 private:
  engine::Ref<ZTurretSystem> turretSystem_;
  engine::Ref<ZWeapon> weapon_;
  float barrelsAmount_ = 1;
  bool initiated_ = false;
  int maxUpgradesCount_ = 0;
  std::vector<int> listUpgrades_;  // ids, so that copies stay right
};

}  // namespace spacetd
