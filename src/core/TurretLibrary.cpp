// TurretLibrary.
#include "core/TurretLibrary.h"

#include <algorithm>

#include "core/TurretPrefab.h"
#include "core/UpgradeTurret.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/storage/AssetError.h"
#include "platform/storage/Resources.h"

namespace spacetd {

engine::Ref<TurretLibrary> TurretLibrary::instance_;

TurretLibrary* TurretLibrary::GetInstance() {
  if (!instance_) {
    TurretLibrary* found = engine::World::FindObjectOfType<TurretLibrary>(true);
    if (!found) return nullptr;
    instance_ = found;
  }
  instance_->Init();
  return instance_.Get();
}

void TurretLibrary::Awake() {
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  Init();
}

void TurretLibrary::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

void TurretLibrary::Init() {
  if (initiated_) return;
  initiated_ = true;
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
  LoadTurrets();
}

void TurretLibrary::LoadTurrets() {
  turretList.clear();
  std::vector<TurretPrefab*> assets;
  try {
    assets = engine::Resources::LoadAll<TurretPrefab>(turret_folder);
  } catch (const engine::AssetError& error) {
    engine::Log::Error(std::string("Turret catalogue not loaded: ") + error.what());
    return;
  }
  for (TurretPrefab* asset : assets) {
    engine::GameObject* turretTemplate = asset->Template();
    UpgradeTurret* turret = turretTemplate ? turretTemplate->GetComponent<UpgradeTurret>() : nullptr;
    if (!turret) {
      engine::Log::Error("Turret template " + asset->name + " lacks the UpgradeTurret component");
      continue;
    }
    turret->InitPrefab();
    turretList.push_back(turret);
  }
  std::stable_sort(turretList.begin(), turretList.end(), [](const auto& a, const auto& b) {
    if (a->credits != b->credits) return a->credits < b->credits;
    return a->crystals < b->crystals;
  });
}

UpgradeTurret* TurretLibrary::GetTurretByName(const std::string& turretName) const {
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
  for (const auto& entry : turretList)
    if (UpgradeTurret* turret = entry.Get(); turret && !turret->uniqueChar.empty() && turret->uniqueChar[0] == code)
      return turret;
  return nullptr;
}

}  // namespace spacetd
