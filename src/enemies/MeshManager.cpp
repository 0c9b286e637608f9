// MeshManager.
#include "enemies/MeshManager.h"

#include "platform/engine/World.h"

namespace spacetd {

// Finds or creates the drawer for a mesh and material pair and drives the drawers from the
// engine's callbacks. The first manager to wake or be looked up becomes the registered one.
// Placement is refreshed in the physics step, while instanced drawing is issued in the frame
// update.
MeshManager* MeshManager::GetInstance() {
  if (MeshManager* registered = instance_.Get()) return registered;
  MeshManager* found = engine::World::FindObjectOfType<MeshManager>();
  if (found) {
    found->initiated = true;
    instance_ = found;
  }
  return found;
}

void MeshManager::Awake() {
  // A lookup may have registered this manager already, so just a different one counts as a
  // duplicate.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  initiated = true;
}

void MeshManager::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
  for (auto& drawer : listInstances_) drawer->Clear();
}

MeshDrawer* MeshManager::GetMeshDrawer(const std::shared_ptr<engine::Mesh>& mesh,
                                       const std::shared_ptr<engine::Material>& material, const engine::Vector3& scale) {
  // Scale is not part of the match: a pair keeps the scale given on its first request.
  for (auto& drawer : listInstances_)
    if (drawer->mesh == mesh && drawer->material == material) return drawer.get();
  listInstances_.push_back(std::make_unique<MeshDrawer>(mesh, material, forceToPooler, scale));
  return listInstances_.back().get();
}

void MeshManager::FixedUpdate() {
  const bool pooled = MeshDrawer::UsesPooler(forceToPooler);
  for (auto& drawer : listInstances_) {
    if (pooled) {
      drawer->SyncCopies();
    } else {
      drawer->RefreshMatrices();
    }
  }
}

void MeshManager::Update() {
  // Pooled copies carry their own renderers.
  if (MeshDrawer::UsesPooler(forceToPooler)) return;
  for (auto& drawer : listInstances_) drawer->Draw();
}

}  // namespace spacetd
