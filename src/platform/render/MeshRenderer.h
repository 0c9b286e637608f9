// MeshRenderer: draws the mesh of the object's MeshFilter with the renderer's materials.
#pragma once
#include "platform/render/Renderer.h"

namespace engine {

class Mesh;

class MeshRenderer : public Renderer {
  ENGINE_COMPONENT(MeshRenderer)
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer&) = default;
  ~MeshRenderer() override;

  /// The MeshFilter's shared mesh, or null.
  const Mesh* mesh() const;
  /// The mesh's bounds in world space; a point at the object's position without a mesh.
  Bounds bounds() const override;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
