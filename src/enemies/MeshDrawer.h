// MeshDrawer: the objects of one mesh and material pair, drawn as one instanced draw per frame
// with matrices refreshed at the physics rate. Without instancing (or when told to) it shows a
// pooled plain copy of the model per object instead and moves the copies with their objects.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/ZPoolerObjects.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace spacetd {

/// A registered object and the copy shown for it (pooled mode).
struct PooledObject {
  PooledObject(engine::Transform* transform, engine::GameObject* pooledObject);
  engine::Ref<engine::Transform> transform;
  engine::Ref<engine::GameObject> pooledObject;
  engine::Ref<engine::Transform> t2;
  /// The copy takes the object's world position and rotation and its local scale.
  void Sync();
};

class MeshDrawer {
 public:
  MeshDrawer(std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> material, bool forceToPooler,
             const engine::Vector3& scale);
  ~MeshDrawer();
  MeshDrawer(const MeshDrawer&) = delete;
  MeshDrawer& operator=(const MeshDrawer&) = delete;

  /// Pooled mode holds without instancing support or when forced.
  static bool UsesPooler(bool forceToPooler);

  std::shared_ptr<engine::Mesh> mesh;
  std::shared_ptr<engine::Material> material;
  std::vector<engine::Ref<engine::Transform>> listTransform;
  std::vector<engine::Matrix4> listMatrix;
  std::vector<PooledObject> pooledList;

  bool pooled() const { return pooler_ != nullptr; }
  void Register(engine::Transform* instance);
  void Deregister(engine::Transform* instance);
  /// Instanced mode, each physics step.
  void RefreshMatrices();
  /// Pooled mode, each physics step.
  void SyncCopies();
  /// Instanced mode, each frame: one instanced draw; refused draws are skipped.
  bool Draw() const;
  /// Instanced draws of `matrices`, split into calls of at most the per-call limit.
  static bool DrawInstanced(const std::shared_ptr<engine::Mesh>& mesh, const std::shared_ptr<engine::Material>& material,
                            const std::vector<engine::Matrix4>& matrices);
  /// Destroys the pooled copies and their template.
  void Clear();

 private:
  std::unique_ptr<ZPoolerObjects> pooler_;
  engine::Ref<engine::GameObject> copyTemplate_;
};

}  // namespace spacetd
