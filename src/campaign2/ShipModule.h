// ShipModule: one module of the player's modular ship. Its hull is its health; a hit that takes
// the last of it leaves the module damaged (no energy, idle turrets, lights out) until the player
// pays to fix it. In battle it repairs itself at the power widget's repair rate.
#pragma once
#include <memory>
#include <vector>

#include "campaign2/Activator.h"
#include "campaign2/Campaign2Types.h"
#include "frontend/CampaignState.h"
#include "campaign2/EnergyDistribution.h"
#include "campaign2/UpgradeProp.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"

namespace engine {
class Collider;
class MeshRenderer;
}

namespace spacetd {

class ModuleController;
class TurretSpot;

class ShipModule : public engine::Component {
  ENGINE_COMPONENT(ShipModule)
 public:
  static constexpr float kRepairPeriod = 0.2f;

  // [SECTION] Designer values
  std::shared_ptr<Activator> visibleInShop;
  float length = 15;
  UpgradeProp hull;
  EnergyDistribution energyDistribution;
  int credits = 10000;
  int crystals = 5000;
  float emission = 2;
  float offTime = 1;
  std::string icon;
  EModuleType moduleType = EModuleType::Middle;
  std::vector<engine::Ref<engine::MeshRenderer>> listMeshes;
  std::vector<engine::Ref<TurretSpot>> listSpots;

  // [SECTION] State
  float Health = 0;
  int MaxHealth = 0;
  std::vector<engine::Ref<engine::Collider>> ListColliders;
  bool IsDamaged = false;
  engine::Ref<ModuleController> controller;
  bool isTemplate = false;
  engine::Ref<ShipModule> replace;
  std::shared_ptr<engine::Material> moduleMaterial;
  float repairValue = 0;
  /// The module marker while it is shown, and whether the outline is on.
  engine::Ref<engine::GameObject> canSelect;
  bool outlined = false;

  // [SECTION] Reads
  int CountSpots() const { return static_cast<int>(listSpots.size()); }
  int GetCountTurrets() const;
  float PercentHealth() const { return MaxHealth > 0 ? Health / static_cast<float>(MaxHealth) : 0.0f; }
  int PercentIntHealth() const { return static_cast<int>(PercentHealth() * 100); }
  const engine::Vector3& Position() const { return position_; }
  int RefundCredits() const { return hull.RefundCredits + credits / 2; }
  int RefundCrystals() const { return hull.RefundCrystals + crystals / 2; }
  bool ShopEnabled() const { return !visibleInShop || visibleInShop->IsActive(); }
  bool IsRepairing() const { return IsRunning(corRepair_); }

  // [SECTION] Operations
  void BaseInit(ModuleController* owner);
  void Init(ModuleController* owner);
  /// True when the module took the hit and still has health.
  bool AddDamage(float damage);
  void RestoreHealth();
  void FixIt();
  void UpdateDamage();
  void SetMaterialDamage(float value);
  void SetIntensity(float value);
  std::shared_ptr<tavro::ModuleState> GetState() const;
  void LoadState(const tavro::ModuleState& state);
  void SaveTurrets(tavro::ModuleState& state) const;
  void LoadTurrets(const std::vector<TurretState2Ptr>& turrets);
  void SetPosition(const engine::Vector3& localPosition);
  void SkipPosAnimation();
  void BuildColliders();
  void ApplyMaterial(const std::shared_ptr<engine::Material>& material);

  // Editing (ShipEditing.cpp).
  void ShowEdit(bool show, bool showEmpty);
  void HideEditModules();
  void ShowModuleSelect(bool show);
  void DrawMesh(bool isSelected);
  void OnModuleSelect(ShipModule* module);
  /// A preview: set up like a module, not bought.
  void InitTemplate(ModuleController* owner);
  /// Bought: no longer a preview.
  void Mount();
  /// Every turret on the module goes to the campaign's turret inventory.
  void RemoveTurrets();

  // Campaign and power widget handlers.
  void OnStart();
  void OnEnd(EEndType endType);
  void OnRepairChange(float value) { repairValue = value; }
  void OnDamageChange(float value);

  void OnDestroy() override;

 private:
  engine::Routine Repair();
  engine::Routine Move();
  engine::Routine Power(bool on);
  engine::Routine Explode();
  void Unsubscribe();

  engine::Vector3 position_{0, 0, 0};
  engine::RoutineHandle corRepair_, corMoving_, corPower_, corExplode_;
  bool subscribed_ = false;
};

}  // namespace spacetd
