// Graphics: the per-frame draw queue.
#include "platform/render/Graphics.h"

#include <algorithm>

#include "platform/render/RenderSystem.h"

namespace engine {

// Collects mesh draws in one static queue shared by all callers. Both draw methods check their
// input, make sure the render system is installed and append a call holding its own copy of the
// matrices, so the caller may change its list afterwards.
std::vector<MeshDrawCall> Graphics::queue_;
bool Graphics::supportsInstancing = true;

bool Graphics::DrawMeshInstanced(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                                 const std::vector<Matrix4>& matrices, int count, int layer,
                                 EShadowCastingMode castShadows, bool receiveShadows) {
  const int available = static_cast<int>(matrices.size());
  // Clamped before the limit is checked: a count of 2000 with 500 matrices queues 500, while -1
  // with 2000 matrices is refused.
  const int n = count < 0 ? available : std::min(count, available);
  if (!mesh || !material || n <= 0 || n > kMaxInstancesPerCall || !supportsInstancing) return false;
  RenderSystem::Install();
  queue_.push_back({mesh, material, std::vector<Matrix4>(matrices.begin(), matrices.begin() + n), layer, castShadows,
                    receiveShadows});
  return true;
}

bool Graphics::DrawMesh(const std::shared_ptr<Mesh>& mesh, const Matrix4& matrix, const std::shared_ptr<Material>& material,
                        int layer) {
  if (!mesh || !material) return false;
  RenderSystem::Install();
  queue_.push_back({mesh, material, {matrix}, layer, EShadowCastingMode::On, true});
  return true;
}

}  // namespace engine
