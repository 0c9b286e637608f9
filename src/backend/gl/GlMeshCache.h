// GlMeshCache: GPU copies of meshes, uploaded again whenever a mesh's version changes.
//
// Every vertex array also reads per-instance model matrices (attributes 4..7) from one shared
// instance buffer, so any mesh can be drawn instanced: fill the buffer, then draw.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "backend/gl/GlHeaders.h"
#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

namespace backend {

class GlMeshCache {
 public:
  GlMeshCache() = default;
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;
  ~GlMeshCache();

  /// Binds the mesh's vertex array (uploading it first when new or changed); returns the
  /// index count, 0 for a mesh with nothing to draw.
  int Bind(const std::shared_ptr<engine::Mesh>& mesh);
  /// Puts the model matrices of the next draw into the instance buffer.
  void SetInstances(const engine::Matrix4* matrices, int count);
  /// Drops copies of meshes that no longer exist.
  void Collect();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<engine::Mesh> mesh;
    uint64_t version = 0;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    int indexCount = 0;
  };
  void Upload(Entry& entry, const engine::Mesh& mesh);
  void Free(Entry& entry);

  std::unordered_map<const engine::Mesh*, Entry> entries_;
  GLuint instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
};

}  // namespace backend
