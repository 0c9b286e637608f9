// MeshInstance and MultiMeshInstances: objects drawn by the mesh manager's instanced drawers rather
// than by a renderer of their own. An object is registered exactly while its component is enabled;
// a multi-mesh object picks one of its models (and a random rotation) at every enable.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace spacetd {

class MeshDrawer;

struct MeshInstData {
  std::shared_ptr<engine::Mesh> mesh;
  std::shared_ptr<engine::Material> material;
};

class MeshInstance : public engine::Component {
  ENGINE_COMPONENT(MeshInstance)
 public:
  MeshInstance() = default;
  MeshInstance(const MeshInstance& other) : engine::Component(other), mesh(other.mesh), material(other.material) {}

  std::shared_ptr<engine::Mesh> mesh;
  std::shared_ptr<engine::Material> material;
  MeshDrawer* drawer = nullptr;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

class MultiMeshInstances : public engine::Component {
  ENGINE_COMPONENT(MultiMeshInstances)
 public:
  MultiMeshInstances() = default;
  MultiMeshInstances(const MultiMeshInstances& other) : engine::Component(other), listInstances(other.listInstances) {}

  std::vector<MeshInstData> listInstances;
  std::vector<MeshDrawer*> listDrawers;
  /// The entry used since the last enable.
  int index = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace spacetd
