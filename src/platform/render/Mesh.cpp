// Mesh: data, bounds and normals.
#include "platform/render/Mesh.h"

#include "platform/engine/Log.h"

namespace engine {

// Holds a mesh's vertex arrays, triangle indices and bounding box, and raises the version when a
// setter stores data. Set the vertices before the triangles, because indices are checked against
// the vertices present at that moment. The lengths of the other arrays are not checked.
void Mesh::SetVertices(std::vector<Vector3> vertices) {
  vertices_ = std::move(vertices);
  RecalculateBounds();
  Changed();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
  normals_ = std::move(normals);
  Changed();
}

void Mesh::SetUVs(std::vector<Vector2> uv) {
  uv_ = std::move(uv);
  Changed();
}

void Mesh::SetColors(std::vector<Color> colors) {
  colors_ = std::move(colors);
  Changed();
}

// Everything is checked before anything is stored, so a refusal leaves the old triangles and the
// version alone. With 4 vertices, index 3 passes and 4 is refused; an empty list is accepted.
bool Mesh::SetTriangles(std::vector<uint32_t> triangles) {
  if (triangles.size() % 3 != 0) {
    Log::Error("mesh " + name + ": triangle index count " + std::to_string(triangles.size()) + " is not a multiple of 3");
    return false;
  }
  for (uint32_t index : triangles) {
    if (index >= vertices_.size()) {
      Log::Error("mesh " + name + ": triangle index " + std::to_string(index) + " is past the " +
                 std::to_string(vertices_.size()) + " vertices");
      return false;
    }
  }
  triangles_ = std::move(triangles);
  Changed();
  return true;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  triangles_.clear();
  bounds_ = {};
  Changed();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box of an off-centre mesh.
  Vector3 min = vertices_[0];
  Vector3 max = vertices_[0];
  for (const Vector3& v : vertices_) {
    min = Vec3::Min(min, v);
    max = Vec3::Max(max, v);
  }
  bounds_ = Bounds::FromMinMax(min, max);
}

// Smoothing joins only triangles that share an index. Vertices duplicated at one position keep
// separate normals, so hard edges survive.
void Mesh::RecalculateNormals() {
  std::vector<Vector3> sums(vertices_.size(), Vector3(0.0f));
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    const uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    // The cross product's length is twice the area, which weights larger faces more.
    const Vector3 face = Vec3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    sums[a] += face;
    sums[b] += face;
    sums[c] += face;
  }
  for (Vector3& n : sums) n = Vec3::Normalized(n);
  normals_ = std::move(sums);
  Changed();
}

}  // namespace engine
