// ModularHealth: hits routed to modules through one flat collider list built per round.
#include "campaign2/ModularHealth.h"

#include <algorithm>

#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/ShipModule.h"
#include "platform/physics/Collider.h"

namespace spacetd {

void ModularHealth::Start() {
  ZHealth::Start();
  Campaign2::OnStart.Subscribe([this] { OnStart(); }, this);
  moduleController = GetComponent<ModuleController>();
  if (ModuleController* owner = moduleController.Get())
    owner->OnModuleDestroyed.Subscribe([this](ShipModule*) { RecalcHealth(); }, this);
}

void ModularHealth::OnDestroy() {
  Campaign2::OnStart.UnsubscribeOwner(this);
  if (ModuleController* owner = moduleController.Get()) owner->OnModuleDestroyed.UnsubscribeOwner(this);
}

void ModularHealth::OnStart() {
  InitStructures();
  RecalcHealth();
  BuildColliders();
}

void ModularHealth::InitStructures() {
  ModuleController* owner = moduleController.Get();
  if (!owner) return;
  float total = 0;
  for (ShipModule* module : owner->Modules()) {
    module->RestoreHealth();
    total += static_cast<float>(module->MaxHealth);
  }
  // A ship without health would divide its health factor by zero.
  maxHealth = total > 0 ? total : 1;
}

void ModularHealth::RecalcHealth() {
  ModuleController* owner = moduleController.Get();
  if (!owner) return;
  float total = 0;
  for (ShipModule* module : owner->Modules()) total += module->Health;
  SetHealth(total);
}

void ModularHealth::BuildColliders() {
  fastModules.clear();
  fastColliders.clear();
  ModuleController* owner = moduleController.Get();
  if (!owner) return;
  for (ShipModule* module : owner->Modules())
    for (const auto& collider : module->ListColliders)
      if (engine::Collider* own = collider.Get()) {
        fastColliders.emplace_back(own);
        fastModules.emplace_back(module);
      }
}

// The ship's own health falls with every hit a module survives; it is never allowed to reach a
// death of its own (repairs raise only the modules), so only the defeat rule ends the round.
bool ModularHealth::AddDamage(EOwner, EDamageType, float dmg, engine::Collider* hit) {
  auto found = std::find_if(fastColliders.begin(), fastColliders.end(),
                           [hit](const engine::Ref<engine::Collider>& c) { return hit && c.Get() == hit; });
  index = found == fastColliders.end() ? -1 : static_cast<int>(found - fastColliders.begin());
  if (index < 0) return false;
  ShipModule* module = fastModules[static_cast<size_t>(index)].Get();
  if (!module || !module->AddDamage(dmg)) return false;
  float left = CurrentHealth() - dmg;
  SetHealth(left > 0 ? left : 0);
  return false;
}

}  // namespace spacetd
