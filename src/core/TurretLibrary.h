// TurretLibrary: the scene's catalogue of every turret the player can own, loaded once from the
// resource folder "TurretPrefabs" and sorted by price. It finds a turret by its name (also by
// the names older saves used) or by its one-character code.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"

namespace spacetd {

class UpgradeTurret;

class TurretLibrary : public engine::Component {
  ENGINE_COMPONENT(TurretLibrary)
 public:
  /// The catalogue, cheapest first (equal credit prices by crystals).
  std::vector<engine::Ref<UpgradeTurret>> turretList;
  /// Old turret name -> current name.
  std::map<std::string, std::string> nameConversions;
  std::string turret_folder = "TurretPrefabs";

  /// The scene's catalogue, found and loaded on first use; null when the scene has none.
  static TurretLibrary* GetInstance();
  void Init();
  UpgradeTurret* GetTurretByName(const std::string& turretName) const;
  UpgradeTurret* GetTurretByCode(char code) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  void LoadTurrets();
  bool initiated_ = false;
  static engine::Ref<TurretLibrary> instance_;
};

}  // namespace spacetd
