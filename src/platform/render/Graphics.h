// Graphics: meshes drawn without objects, queued for this frame (instanced drawing).
#pragma once
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace engine {

/// One queued draw: `matrices` are local-to-world transforms, one per instance.
struct MeshDrawCall {
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
  std::vector<Matrix4> matrices;
  int layer = 0;
  EShadowCastingMode castShadows = EShadowCastingMode::On;
  bool receiveShadows = true;
};

/// Calls made during a frame (in Update, LateUpdate or a routine) are drawn by every camera
/// whose culling mask has the layer in that frame's render step, and the queue is emptied at
/// the end of the step: to keep something on screen, draw it again every frame.
class Graphics {
 public:
  /// The most instances one call may take.
  static constexpr int kMaxInstancesPerCall = 1023;

  /// Queues `count` of `matrices` (all when -1) as one instanced draw. Refused (false, nothing
  /// queued) without a mesh or material, with no instances, or with more than
  /// kMaxInstancesPerCall, or when the backend does not support instancing.
  static bool DrawMeshInstanced(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                                const std::vector<Matrix4>& matrices, int count = -1, int layer = 0,
                                EShadowCastingMode castShadows = EShadowCastingMode::On, bool receiveShadows = true);
  /// Queues one mesh at one transform.
  static bool DrawMesh(const std::shared_ptr<Mesh>& mesh, const Matrix4& matrix, const std::shared_ptr<Material>& material,
                       int layer = 0);

  /// Set by the backend; the null backend supports it.
  static bool supportsInstancing;

  static const std::vector<MeshDrawCall>& queued() { return queue_; }
  /// Empties the queue (the render step's end does this each frame).
  static void ClearQueue() { queue_.clear(); }

 private:
  static std::vector<MeshDrawCall> queue_;
};

}  // namespace engine
