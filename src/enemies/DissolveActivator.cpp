// DissolveActivator.
#include "enemies/DissolveActivator.h"

#include "core/ZHealth.h"
#include "enemies/DissolveManager.h"
#include "platform/engine/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFilter.h"

namespace spacetd {

// Awake fetches a pool of dissolve effects, by the prefab if one is set, otherwise by the first
// mesh found in the children. OnDisable starts an effect from it; without a pool nothing is
// played.
void DissolveActivator::Awake() {
  health_ = GetComponent<ZHealth>();
  rb_ = GetComponent<engine::Rigidbody>();
  DissolveManager* manager = DissolveManager::GetInstance();
  if (!manager) return;
  if (engine::GameObject* prefab = dissolveShip.Get()) {
    dissolvePool_ = manager->GetDissolvePool(prefab);
    return;
  }
  auto* filter = GetComponentInChildren<engine::MeshFilter>();
  if (!filter || !filter->sharedMesh()) return;
  dissolvePool_ = manager->GetDissolvePool(filter->sharedMesh());
}

void DissolveActivator::OnDisable() {
  if (isApplicationQuitting_ || engine::World::isQuitting()) return;
  ZHealth* health = health_.Get();
  // A health scale above 0 means the object was switched off alive, so it does not dissolve.
  if (!health || health->scale() > 0 || !dissolvePool_) return;
  dissolvePool_->ActivateDissolve(*transform(), rb_.Get(), health, dissolveTime);
}

}  // namespace spacetd
