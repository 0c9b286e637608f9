// MeshFilter: which mesh an object's MeshRenderer draws.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/render/Mesh.h"

namespace engine {

/// Like materials, meshes are shared: sharedMesh() is the mesh as assigned (a library mesh is
/// shared by every filter using it); mesh() gives this filter its own copy on first use, for
/// changing vertices of one object only.
class MeshFilter : public Component {
  ENGINE_COMPONENT(MeshFilter)
 public:
  MeshFilter() = default;
  MeshFilter(const MeshFilter& other) : Component(other), sharedMesh_(other.sharedMesh_) {}

  const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    sharedMesh_ = std::move(mesh);
    owned_ = false;
  }
  /// A MeshLibrary mesh by name; false (and no change) for an unknown name.
  bool SetSharedMesh(const std::string& libraryName);
  /// This filter's own copy (an empty mesh when it has none).
  std::shared_ptr<Mesh> mesh();

 private:
  std::shared_ptr<Mesh> sharedMesh_;
  bool owned_ = false;
};

}  // namespace engine
