// TurretLibrary: the scene's catalogue of every turret the player can own, loaded once from the
// resource folder "TurretPrefabs" and sorted by price. It finds a turret by its name (also by
// the names older saves used) or by its one-character code, keeps the range of every upgrade
// attribute over all turrets for comparable stat bars, and holds the two cost tables from which
// every turret's upgrade prices are derived.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/TurretStat.h"
#include "core/UpgradeCost.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class UpgradeTurret;

class TurretLibrary : public engine::Component {
  ENGINE_COMPONENT(TurretLibrary)
 public:
  UpgradeCost credits;
  UpgradeCost crystals;
  TurretStat limitAccuracy, limitAmmoSpeed, limitAmmoTurningSpeed, limitDamage, limitDPS, limitFireRate,
      limitHeatCapacity, limitHeatPerSecond, limitHeatPerShot, limitRotateSpeed, limitTotalDamage;
  /// The catalogue, cheapest first (equal credit prices by crystals).
  std::vector<engine::Ref<UpgradeTurret>> turretList;
  int TurretsAmount = 0;
  /// Old turret name -> current name.
  std::map<std::string, std::string> nameConversions;
  std::string turret_folder = "TurretPrefabs";
  /// The asset holding the two cost tables; the tables keep their defaults when it is missing.
  std::string costs_asset = "TurretCosts";

  /// The scene's catalogue, found and loaded on first use; null when the scene has none.
  static TurretLibrary* GetInstance();
  static TurretLibrary* Instance() { return instance_.Get(); }
  void Init();
  bool initiated() const { return initiated_; }
  UpgradeTurret* GetTurretByName(const std::string& turretName) const;
  UpgradeTurret* GetTurretByCode(char code) const;
  /// Widens the attribute ranges by one turret.
  void UpdateLimits(UpgradeTurret& turret);
  /// The range of the attribute with that upgrade id (0..9), or null.
  const TurretStat* Limit(int upgradeId) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  void LoadCostTables();
  void LoadTurrets();
  bool initiated_ = false;
  static engine::Ref<TurretLibrary> instance_;
};

}  // namespace spacetd
