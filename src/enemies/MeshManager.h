// MeshManager: the scene's drawers of instanced meshes, one per mesh and material pair. Each physics
// step it refreshes the drawers' matrices (or moves their pooled copies), and each frame it draws
// every drawer in one instanced call.
#pragma once
#include <memory>
#include <vector>

#include "enemies/MeshDrawer.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class MeshManager : public engine::Component {
  ENGINE_COMPONENT(MeshManager)
 public:
  MeshManager() = default;
  /// A copy starts without drawers.
  MeshManager(const MeshManager& other) : engine::Component(other), forceToPooler(other.forceToPooler) {}

  /// Use pooled copies even where instancing is supported.
  bool forceToPooler = false;
  bool initiated = false;

  /// The registered manager, else the one found in the scene.
  static MeshManager* GetInstance();

  MeshDrawer* GetMeshDrawer(const std::shared_ptr<engine::Mesh>& mesh, const std::shared_ptr<engine::Material>& material,
                            const engine::Vector3& scale);
  void Init() { initiated = true; }
  const std::vector<std::unique_ptr<MeshDrawer>>& listInstances() const { return listInstances_; }

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::vector<std::unique_ptr<MeshDrawer>> listInstances_;
  static inline engine::Ref<MeshManager> instance_;
};

}  // namespace spacetd
