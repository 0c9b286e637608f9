// TurretLibrary: the scene's catalogue of every turret the player can own, loaded once from the
// resource folder "TurretPrefabs" and sorted by price. It finds a turret by its name (also by
// the names older saves used) or by its one-character code, keeps the range of every upgrade
// attribute over all turrets for comparable stat bars, and holds the two cost tables from which
// every turret's upgrade prices are derived.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class UpgradeTurret;

/// Per attribute, a base cost factor and a per-level increment factor, times the turret's price.
struct UpgradeCost {
  float accuracy = 0.1f;
  float ammoSpeed = 0.1f;
  float ammoTurnSpeed = 0.1f;
  float damage = 0.1f;
  float fireRate = 0.1f;
  float heat = 0.1f;
  float heatCapacity = 0.2f;
  float incAccuracy = 0.05f;
  float incAmmoSpeed = 0.025f;
  float incAmmoTurnSpeed = 0.05f;
  float incDamage = 0.1f;
  float incFireRate = 0.1f;
  float incHeat = 0.05f;
  float incHeatCapacity = 0.025f;
  float incRotateSpeed = 0.01f;
  float rotateSpeed = 0.1f;

  /// The base and increment factors of the attribute with that upgrade id (0..9).
  std::pair<float, float> Factors(int upgradeId) const;
  /// Reads the factors; missing ones keep their defaults, negative ones are refused.
  void Load(const engine::JsonReader& reader);
};

/// The two cost tables of the catalogue, a designer asset ("TurretCosts"):
///   {"credits": {"damage": 0.1, "incDamage": 0.1, ...}, "crystals": {...}}
class TurretCostTables : public engine::ScriptableObject {
 public:
  UpgradeCost credits;
  UpgradeCost crystals;
  void Load(const engine::JsonReader& reader) override;
};

/// The range of one attribute over the loaded turrets.
struct TurretStat {
  float maxValue = 0;
  float minValue = 0;
  bool initiated = false;
  /// Orders the pair; the first call sets the range, later calls only widen it.
  void UpdateMinMax(float min, float max);
};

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
