// ModularHealth: the health of the modular ship. A hit lands on one module's collider and
// damages that module only; the ship's health is the sum of its modules'. A hit never destroys
// the ship: only the defeat rule (no turret left on an undamaged module) ends its round.
#pragma once
#include <vector>

#include "core/ZHealth.h"

namespace spacetd {

class ModuleController;
class ShipModule;

class ModularHealth : public ZHealth {
  ENGINE_COMPONENT(ModularHealth)
 public:
  engine::Ref<ModuleController> moduleController;
  std::vector<engine::Ref<ShipModule>> fastModules;
  std::vector<engine::Ref<engine::Collider>> fastColliders;
  int index = -1;

  ModularHealth() {
    isImmortal = false;
    destroyOnDeath = false;
    disableOnDeath = false;
    resetHealthOnEnable = false;
  }
  ModularHealth(const ModularHealth& other) : ZHealth(other), moduleController(other.moduleController) {}

  void Start() override;
  void OnDestroy() override;
  void OnStart();
  void InitStructures();
  void RecalcHealth();
  void BuildColliders();
  /// Routes the hit to the module whose collider it struck; always false.
  bool AddDamage(EOwner damageOwner, EDamageType damageType, float dmg, engine::Collider* hit) override;
  void OnKilled(bool) override {}
};

}  // namespace spacetd
