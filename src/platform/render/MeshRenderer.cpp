// MeshRenderer: registry membership and world bounds.
#include "platform/render/MeshRenderer.h"

#include "platform/render/MeshFilter.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSystem.h"

namespace engine {

// Keeps the renderer in RenderRegistry from enable to disable, and removes it again on destruction
// so the registry holds no dead pointer. The mesh is looked up through MeshFilter on each call, so
// bounds follow a swapped mesh.
MeshRenderer::~MeshRenderer() { RenderRegistry::Remove(this); }

void MeshRenderer::OnEnable() {
  RenderSystem::Install();
  RenderRegistry::Add(this);
}

void MeshRenderer::OnDisable() { RenderRegistry::Remove(this); }

const Mesh* MeshRenderer::mesh() const {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  return filter ? filter->sharedMesh().get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
  const Mesh* m = mesh();
  if (!m) return {transform()->position(), Vector3(0.0f)};
  return WorldBounds(m->bounds());
}

}  // namespace engine
