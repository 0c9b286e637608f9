// UpgradeTurret.
#include "core/UpgradeTurret.h"

#include "core/PlayerController.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "core/stubs/LobbyManager.h"
#include "frontend/TurretState.h"

namespace spacetd {

UpgradeAttr* UpgradeTurret::Attribute(int upgradeId) {
  UpgradeAttr* all[kAttributeCount] = {&accuracy, &damage,       &DPS,         &ammoSpeed,   &ammoTurningSpeed,
                                       &rotateSpeed, &fireRate, &heatCapacity, &heatPerShot, &heatPerSecond};
  return upgradeId >= 0 && upgradeId < kAttributeCount ? all[upgradeId] : nullptr;
}

ZTurretSystem* UpgradeTurret::TurretSystem() {
  Init();
  return turretSystem_.Get();
}

ZWeapon* UpgradeTurret::Weapon() {
  Init();
  return weapon_.Get();
}

void UpgradeTurret::Init() {
  if (initiated_) return;
  initiated_ = true;
  turretSystem_ = GetComponent<ZTurretSystem>();
  weapon_ = GetComponent<ZWeapon>();
  if (ZWeapon* gun = weapon_.Get()) barrelsAmount_ = static_cast<float>(gun->bulletSpawns.size());
  listUpgrades_.clear();
  maxUpgradesCount_ = 0;
  for (int id = 0; id < kAttributeCount; ++id) {
    UpgradeAttr* attribute = Attribute(id);
    if (!attribute->isEnabled) continue;
    listUpgrades_.push_back(id);
    maxUpgradesCount_ += attribute->maxLevel;
  }
}

void UpgradeTurret::InitPrefab() {
  initiated_ = false;
  Init();
}

void UpgradeTurret::ApplyAccuracy() {
  if (!accuracy.isEnabled) return;
  Init();
  if (ZWeapon* gun = Weapon()) gun->ApplyAccuracy((100 - accuracy.CurrentValue()) / 10);
}

void UpgradeTurret::ApplyDamage() {
  if (!damage.isEnabled) return;
  Init();
  if (ZWeapon* gun = Weapon()) gun->ApplyDamage(damage.CurrentValue());
}

void UpgradeTurret::ApplyDPS() {
  if (!DPS.isEnabled) return;
  Init();
  if (ZWeapon* gun = Weapon()) gun->ApplyDamage(DPS.CurrentValue());
}

void UpgradeTurret::ApplyAmmoSpeed() {
  if (!ammoSpeed.isEnabled) return;
  Init();
  if (ZWeapon* gun = Weapon()) gun->ApplySpeed(ammoSpeed.CurrentValue());
  if (PlayerController::currentTurret.Get() == this || LobbyManager::SelectedTurret.Get() == this)
    PlayerController::UpdateAmmoSpeed(ammoSpeed.CurrentValue());
}

void UpgradeTurret::ApplyAmmoTurningSpeed() {
  if (!ammoTurningSpeed.isEnabled) return;
  Init();
  if (ZWeapon* gun = Weapon()) gun->ApplyTurningSpeed(ammoTurningSpeed.CurrentValue());
}

void UpgradeTurret::ApplyRotateSpeed() {
  if (!rotateSpeed.isEnabled) return;
  Init();
  if (ZTurretSystem* tracking = TurretSystem()) tracking->ApplyRotateSpeed(rotateSpeed.CurrentValue());
}

// The attribute is shots per second; the weapon takes seconds per cycle through its muzzles.
// A rate of 0 or less would make that cycle infinite and is left unapplied.
void UpgradeTurret::ApplyFireRate() {
  if (!fireRate.isEnabled) return;
  Init();
  float shotsPerSecond = fireRate.CurrentValue();
  if (shotsPerSecond <= 0) return;
  if (ZWeapon* gun = Weapon()) gun->ApplyFireRate(static_cast<float>(BarrelsAmount()) / shotsPerSecond);
}

void UpgradeTurret::ApplyHeatCapacity() {
  if (!heatCapacity.isEnabled) return;
  Init();
  if (ZWeapon* gun = Weapon()) gun->ApplyHeatCapacity(heatCapacity.CurrentValue());
}

void UpgradeTurret::ApplyHeatPerShot() {
  if (!heatPerShot.isEnabled) return;
  Init();
  if (ZWeapon* gun = Weapon()) gun->ApplyHeatPerShot(heatPerShot.CurrentValue());
}

void UpgradeTurret::ApplyHeatPerSecond() {
  if (!heatPerSecond.isEnabled) return;
  Init();
  if (ZWeapon* gun = Weapon()) gun->ApplyHeatPerShot(heatPerSecond.CurrentValue());
}

void UpgradeTurret::ApplyAll() {
  ApplyAccuracy();
  ApplyDamage();
  ApplyDPS();
  ApplyAmmoSpeed();
  ApplyAmmoTurningSpeed();
  ApplyRotateSpeed();
  ApplyFireRate();
  ApplyHeatCapacity();
  ApplyHeatPerShot();
  ApplyHeatPerSecond();
}

void UpgradeTurret::EnableTurret(bool enable) {
  Init();
  if (ZTurretSystem* tracking = TurretSystem()) tracking->SetEnabled(enable);
  if (ZWeapon* gun = Weapon()) gun->Shoot(false);
}

void UpgradeTurret::SaveDataToState(TurretState& state) const {
  state.turretName = gameObject()->name;
  std::array<int, TurretState::kLevelCount> levels{};
  for (int id = 0; id < kAttributeCount; ++id) levels[static_cast<size_t>(id)] = Attribute(id)->level;
  state.SetLevels(levels);
}

void UpgradeTurret::LoadDataFromState(const TurretState& state) {
  std::array<int, TurretState::kLevelCount> levels = state.Levels();
  for (int id = 0; id < kAttributeCount; ++id) Attribute(id)->level = levels[static_cast<size_t>(id)];
  ApplyAll();
}

}  // namespace spacetd
