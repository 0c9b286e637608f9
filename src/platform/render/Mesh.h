// Mesh: vertex positions, normals, texture coordinates, optional colours and triangle indices,
// with bounds; shared between mesh filters through std::shared_ptr.
//
// Front faces: for a triangle (a, b, c), Cross(b - a, c - a) points out of the surface, which in
// the game's left-handed frame (x right, y up, z forward) is clockwise as seen from the front.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace engine {

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string meshName) : name(std::move(meshName)) {}

  std::string name;

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  /// Empty, or one colour per vertex.
  const std::vector<Color>& colors() const { return colors_; }
  /// Three indices per triangle.
  const std::vector<uint32_t>& triangles() const { return triangles_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }
  /// Local-space box around every vertex; kept up to date by SetVertices.
  const Bounds& bounds() const { return bounds_; }

  /// Sets the positions and recomputes the bounds.
  void SetVertices(std::vector<Vector3> vertices);
  void SetNormals(std::vector<Vector3> normals);
  void SetUVs(std::vector<Vector2> uv);
  void SetColors(std::vector<Color> colors);
  /// Indices past the vertex count are refused (and logged); the mesh keeps its old triangles.
  bool SetTriangles(std::vector<uint32_t> triangles);
  void Clear();
  void RecalculateBounds();
  /// Smooth normals: each vertex gets the area-weighted sum of its triangles' face normals.
  void RecalculateNormals();

  /// Goes up on every change, so a backend knows when to upload the mesh again.
  uint64_t version() const { return version_; }

 private:
  void Changed() { ++version_; }

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Color> colors_;
  std::vector<uint32_t> triangles_;
  Bounds bounds_;
  uint64_t version_ = 1;
};

}  // namespace engine
