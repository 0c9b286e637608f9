// TurretLibrary.
#include "core/TurretLibrary.h"

#include <algorithm>

#include "core/TurretCostTables.h"
#include "core/TurretPrefab.h"
#include "core/UpgradeTurret.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/storage/AssetError.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd {

// Keeps the catalogue of turret templates, sorted by price, together with the value ranges their
// stats span. The single instance is set by Awake or found by GetInstance, whichever runs first,
// and both go through Init, which loads once. Loading reads the cost tables, prepares each
// template with them, widens the limits by its attributes and finally sorts the list. The look-ups
// then search that list in order.
engine::Ref<TurretLibrary> TurretLibrary::instance_;

// [SECTION] The instance

TurretLibrary* TurretLibrary::GetInstance() {
  if (!instance_) {
    TurretLibrary* found = engine::World::FindObjectOfType<TurretLibrary>(true);
    if (!found) return nullptr;
    instance_ = found;
  }
  // Covers a caller that gets here before Awake has run; after the first time Init returns at
  // once.
  instance_->Init();
  return instance_.Get();
}

void TurretLibrary::Awake() {
  // A second library destroys its own object and leaves the first one in charge, without loading
  // anything.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  Init();
}

void TurretLibrary::OnDestroy() {
  // A duplicate being destroyed must not clear the reference to the real instance.
  if (instance_.Get() == this) instance_ = nullptr;
}

void TurretLibrary::Init() {
  if (initiated_) return;
  // Set before loading, so a call to GetInstance made during the load does not start a second one.
  initiated_ = true;
  // Maps longer turret names to the template names in use, for GetTurretByName.
  nameConversions = {
      {"Heavy ion-beam Annihilator", "Annihilator"},
      {"Heavy turret Crusher", "Crusher"},
      {"Heavy Railgun Devastator", "Devastator"},
      {"Heavy Digger", "Digger"},
      {"Heavy_Exterminator", "Exterminator"},
      {"Heavy Missle Hydra", "Hydra"},
      {"Heavy ion Iron Hammer", "Iron Hammer"},
      {"Heavygun Ladys cricket", "Ladybug"},
      {"MAC Turret", "MAC"},
      {"Heavy turret Ripper", "Ripper"},
      {"Torpedo Launcher Zeus", "Zeus"},
  };
  // The costs come first because LoadTurrets passes them to every template's InitPrefab.
  LoadCostTables();
  LoadTurrets();
}

// [SECTION] Loading

void TurretLibrary::LoadCostTables() {
  if (costs_asset.empty()) return;
  // Missing or damaged tables leave the default factors.
  if (TurretCostTables* tables = engine::Resources::TryLoad<TurretCostTables>(costs_asset)) {
    credits = tables->credits;
    crystals = tables->crystals;
  }
}

// A turret file that cannot be used (malformed, a fire rate of 0, ...) is refused with a line
// naming it and its field; the other turrets still load.
void TurretLibrary::LoadTurrets() {
  turretList.clear();
  // The limits only ever widen, so they start afresh together with the list.
  limitAccuracy = limitAmmoSpeed = limitAmmoTurningSpeed = limitDamage = limitDPS = limitFireRate = TurretStat{};
  limitHeatCapacity = limitHeatPerSecond = limitHeatPerShot = limitRotateSpeed = limitTotalDamage = TurretStat{};
  std::vector<std::string> paths = engine::Resources::AssetPaths(turret_folder);
  for (const std::string& path : paths) {
    TurretPrefab* asset = nullptr;
    engine::GameObject* turretTemplate = nullptr;
    try {
      asset = engine::Resources::Load<TurretPrefab>(path);
      if (asset) turretTemplate = asset->Template();
    } catch (const engine::AssetError& error) {
      engine::Log::Error(std::string("Turret refused: ") + error.what());
      continue;
    }
    if (!asset) continue;
    UpgradeTurret* turret = turretTemplate ? turretTemplate->GetComponent<UpgradeTurret>() : nullptr;
    if (!turret) {
      engine::Log::Error("Turret template " + asset->name + " lacks the UpgradeTurret component");
      continue;
    }
    // A template is prepared before it is listed and measured; refused ones never get this far and
    // so leave the limits untouched.
    turret->InitPrefab(credits, crystals);
    turretList.push_back(turret);
    UpdateLimits(*turret);
  }
  // Cheapest in credits first, with crystals deciding ties. The sort is stable, so turrets equal
  // in both keep the order of their asset paths.
  std::stable_sort(turretList.begin(), turretList.end(), [](const auto& a, const auto& b) {
    if (a->credits != b->credits) return a->credits < b->credits;
    return a->crystals < b->crystals;
  });
}

void TurretLibrary::UpdateLimits(UpgradeTurret& turret) {
  // Disabled attributes are skipped, so their unused values do not stretch a range.
  auto widen = [](TurretStat& stat, const UpgradeAttr& attribute) {
    if (attribute.isEnabled) stat.UpdateMinMax(attribute.minValue, attribute.maxValue);
  };
  widen(limitAccuracy, turret.accuracy);
  widen(limitDamage, turret.damage);
  widen(limitDPS, turret.DPS);
  widen(limitAmmoSpeed, turret.ammoSpeed);
  widen(limitAmmoTurningSpeed, turret.ammoTurningSpeed);
  widen(limitRotateSpeed, turret.rotateSpeed);
  widen(limitFireRate, turret.fireRate);
  widen(limitHeatCapacity, turret.heatCapacity);
  widen(limitHeatPerShot, turret.heatPerShot);
  widen(limitHeatPerSecond, turret.heatPerSecond);
  // Total damage counts all barrels. A turret with DPS enabled uses that value; otherwise it is
  // damage times fire rate. Damage 10 to 20 with 2 barrels and a fire rate of 3 to 5 gives 10 * 2
  // * 3 = 60 up to 20 * 2 * 5 = 200.
  float barrels = static_cast<float>(turret.BarrelsAmount());
  if (turret.DPS.isEnabled)
    limitTotalDamage.UpdateMinMax(turret.DPS.minValue * barrels, turret.DPS.maxValue * barrels);
  else
    limitTotalDamage.UpdateMinMax(turret.damage.minValue * barrels * turret.fireRate.minValue,
                                  turret.damage.maxValue * barrels * turret.fireRate.maxValue);
}

const TurretStat* TurretLibrary::Limit(int upgradeId) const {
  // The position in this array is the upgrade id, so reordering it would change which limit an id
  // gets. Ids outside 0 to 9 give null, and total damage has no id.
  const TurretStat* all[] = {&limitAccuracy,  &limitDamage,   &limitDPS,          &limitAmmoSpeed,
                             &limitAmmoTurningSpeed, &limitRotateSpeed, &limitFireRate, &limitHeatCapacity,
                             &limitHeatPerShot, &limitHeatPerSecond};
  return upgradeId >= 0 && upgradeId < 10 ? all[upgradeId] : nullptr;
}

// [SECTION] Look-ups

UpgradeTurret* TurretLibrary::GetTurretByName(const std::string& turretName) const {
  // Either form of the name matches: "Heavy_Exterminator" finds a template of that name or one
  // called "Exterminator".
  auto converted = nameConversions.find(turretName);
  for (const auto& entry : turretList) {
    UpgradeTurret* turret = entry.Get();
    if (!turret) continue;
    const std::string& name = turret->gameObject()->name;
    if (name == turretName || (converted != nameConversions.end() && name == converted->second)) return turret;
  }
  return nullptr;
}

UpgradeTurret* TurretLibrary::GetTurretByCode(char code) const {
  // Compares only the first character of uniqueChar. Should two turrets share it, the one earlier
  // in price order is returned.
  for (const auto& entry : turretList)
    if (UpgradeTurret* turret = entry.Get(); turret && !turret->uniqueChar.empty() && turret->uniqueChar[0] == code)
      return turret;
  return nullptr;
}

}  // namespace spacetd
