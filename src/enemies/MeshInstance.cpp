// MeshInstance and MultiMeshInstances.
#include "enemies/MeshInstance.h"

#include "enemies/MeshManager.h"
#include "platform/math/Random.h"

namespace spacetd {

// Both components fetch shared drawers from the manager on waking, register their transform on
// enable and withdraw it on disable, and do nothing when no manager was found.
void MeshInstance::Awake() {
  if (MeshManager* manager = MeshManager::GetInstance())
    drawer = manager->GetMeshDrawer(mesh, material, transform()->lossyScale());
}

void MeshInstance::OnEnable() {
  if (drawer) drawer->Register(transform());
}

void MeshInstance::OnDisable() {
  if (drawer) drawer->Deregister(transform());
}

void MultiMeshInstances::Awake() {
  MeshManager* manager = MeshManager::GetInstance();
  if (!manager) return;
  for (const MeshInstData& entry : listInstances)
    listDrawers.push_back(manager->GetMeshDrawer(entry.mesh, entry.material, transform()->lossyScale()));
}

void MultiMeshInstances::OnEnable() {
  if (listDrawers.empty()) return;
  index = engine::Random::Range(0, static_cast<int>(listDrawers.size()));
  // Set before registering, because registering captures the transform's current placement.
  transform()->SetRotation(engine::Random::RotationUniform());
  listDrawers[static_cast<size_t>(index)]->Register(transform());
}

void MultiMeshInstances::OnDisable() {
  // Deregisters from the drawer picked at the last enable; the range check covers an empty list,
  // where index is still 0.
  if (index >= 0 && static_cast<size_t>(index) < listDrawers.size()) listDrawers[static_cast<size_t>(index)]->Deregister(transform());
}

}  // namespace spacetd
