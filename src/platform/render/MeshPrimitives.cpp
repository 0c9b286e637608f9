// MeshPrimitives: generators built on one helper that winds each triangle to agree with its
// vertex normals and drops the zero-area triangles that meet at the poles.
#include "platform/render/MeshPrimitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace engine {

namespace {

// Generates basic shapes centred on the origin, with normals and texture coordinates. Each
// generator works out positions and outward normals and hands them to a MeshBuilder, which turns
// every triangle to agree with those normals, so corners may be listed in either direction.
// Surfaces that unroll into rows and columns go through Grid, and flat round ends through Disc.
// Build moves the arrays out, so one builder makes one mesh. The shapes with segment counts raise
// values that are too low to the smallest usable number.
struct Vertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
};

// Position, normal and texture coordinate of a vertex share one index. Add the vertices before the
// triangles that use them, because Triangle reads them back.
class MeshBuilder {
 public:
  uint32_t Add(const Vertex& v) {
    positions_.push_back(v.position);
    normals_.push_back(v.normal);
    uv_.push_back(v.uv);
    return static_cast<uint32_t>(positions_.size() - 1);
  }

  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const Vector3 face = Vec3::Cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    // The squared length of the cross product is the square of twice the area, so the limit drops
    // faces with an area below about 5e-8. That is an absolute size, so very small meshes can lose
    // real faces.
    if (Vec3::SqrMagnitude(face) < 1e-14f) return;
    // Swapping two corners reverses the face direction. The sum of the three normals decides, so
    // they must point out of the surface.
    if (Vec3::Dot(face, normals_[a] + normals_[b] + normals_[c]) < 0.0f) std::swap(b, c);
    triangles_.insert(triangles_.end(), {a, b, c});
  }

  // Splits along the a-c diagonal, so the corners must follow the outline, in either direction.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  /// Rows x columns of quads over (rows + 1) x (columns + 1) vertices from `at(row, column)`.
  void Grid(int rows, int columns, const std::function<Vertex(int, int)>& at) {
    // Indices start after the vertices already added, which lets several parts share one builder.
    const uint32_t first = static_cast<uint32_t>(positions_.size());
    for (int i = 0; i <= rows; ++i)
      for (int j = 0; j <= columns; ++j) Add(at(i, j));
    // Vertices lie row by row: with 4 columns a row holds 5, so (1, 2) is first + 7.
    const auto index = [&](int i, int j) { return first + static_cast<uint32_t>(i * (columns + 1) + j); };
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) Quad(index(i, j), index(i, j + 1), index(i + 1, j + 1), index(i + 1, j));
  }

  /// A flat disc at height y facing `up` (+1) or down (-1).
  void Disc(float radius, float y, float up, int segments) {
    const uint32_t centre = Add({{0, y, 0}, {0, up, 0}, {0.5f, 0.5f}});
    const uint32_t first = static_cast<uint32_t>(positions_.size());
    // Runs one step past the last segment, repeating the first rim point at the full circle, so j
    // + 1 below needs no wrap-around. 16 segments give 17 rim vertices plus the centre.
    for (int j = 0; j <= segments; ++j) {
      const float phi = 2.0f * Mathf::PI * static_cast<float>(j) / static_cast<float>(segments);
      const float c = std::cos(phi), s = std::sin(phi);
      Add({{radius * c, y, radius * s}, {0, up, 0}, {0.5f + 0.5f * c, 0.5f + 0.5f * s}});
    }
    for (int j = 0; j < segments; ++j) Triangle(centre, first + static_cast<uint32_t>(j), first + static_cast<uint32_t>(j + 1));
  }

  Mesh Build(const std::string& name) {
    Mesh mesh(name);
    // Vertices go in before triangles, because SetTriangles refuses indices past the current
    // vertex count.
    mesh.SetVertices(std::move(positions_));
    mesh.SetNormals(std::move(normals_));
    mesh.SetUVs(std::move(uv_));
    mesh.SetTriangles(std::move(triangles_));
    return mesh;
  }

 private:
  std::vector<Vector3> positions_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<uint32_t> triangles_;
};

// Converts before dividing, since integer division would give 0 for 1 of 4 instead of 0.25. n must
// not be zero; the callers raise their counts first.
float Fraction(int i, int n) { return static_cast<float>(i) / static_cast<float>(n); }

// A point on the unit sphere from its polar angle (0 at +y) and azimuth.
Vector3 SpherePoint(float theta, float phi) {
  // The result has length 1, so callers use it both as direction and as normal.
  return {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
}

}  // namespace

namespace MeshPrimitives {

Mesh Cube(float size) {
  MeshBuilder b;
  const float h = size * 0.5f;
  // Each face gets its own four vertices, 24 in all, so normals stay flat and edges sharp.
  const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& n : axes) {
    // u must not be parallel to n, or the cross product below would be zero; the top and bottom
    // faces therefore use x. For n = (1, 0, 0), u is (0, 1, 0) and v is (0, 0, 1).
    const Vector3 u = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Vector3 v = Vec3::Cross(n, u);
    const Vector3 centre = n * h;
    const uint32_t a = b.Add({centre - u * h - v * h, n, {0, 0}});
    const uint32_t c = b.Add({centre + u * h - v * h, n, {1, 0}});
    const uint32_t d = b.Add({centre + u * h + v * h, n, {1, 1}});
    const uint32_t e = b.Add({centre - u * h + v * h, n, {0, 1}});
    b.Quad(a, c, d, e);
  }
  return b.Build("Cube");
}

Mesh Sphere(float radius, int longitudeSegments, int latitudeSegments) {
  const int columns = std::max(3, longitudeSegments);
  const int rows = std::max(2, latitudeSegments);
  MeshBuilder b;
  // The last column repeats the first with u = 1, so the texture does not run backwards across the
  // seam. All points of a pole row coincide, and Triangle drops one half of each quad there: 16 by
  // 10 segments leave 288 triangles, not 320.
  b.Grid(rows, columns, [&](int i, int j) {
    const Vector3 n = SpherePoint(Mathf::PI * Fraction(i, rows), 2.0f * Mathf::PI * Fraction(j, columns));
    return Vertex{n * radius, n, {Fraction(j, columns), 1.0f - Fraction(i, rows)}};
  });
  return b.Build("Sphere");
}

Mesh Icosphere(int level, float radius) {
  // Each level multiplies the 20 faces by four, so the cap of 5 means at most 20480 triangles.
  level = std::clamp(level, 0, 5);
  // The golden ratio, about 1.618. The twelve corners below combine 1 and t with all signs, and
  // normalizing puts them on the unit sphere.
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  std::vector<Vector3> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                 {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (Vector3& p : points) p = Vec3::Normalized(p);
  std::vector<std::array<uint32_t, 3>> faces = {
      {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
      {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
      {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (int step = 0; step < level; ++step) {
    // Neighbouring faces share an edge, and the sorted pair of ends lets both find the same
    // midpoint. One step adds 30 vertices to the first 12, giving 42; without the map each edge
    // would get two.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
    auto midpoint = [&](uint32_t a, uint32_t c) {
      const auto key = std::minmax(a, c);
      auto found = midpoints.find(key);
      if (found != midpoints.end()) return found->second;
      // The middle of an edge lies inside the sphere, and normalizing pushes it out to the
      // surface.
      points.push_back(Vec3::Normalized((points[a] + points[c]) * 0.5f));
      const uint32_t index = static_cast<uint32_t>(points.size() - 1);
      midpoints.emplace(key, index);
      return index;
    };
    std::vector<std::array<uint32_t, 3>> finer;
    finer.reserve(faces.size() * 4);
    for (const auto& f : faces) {
      // One face becomes three corner faces and a central one, all with the turn of the original.
      const uint32_t ab = midpoint(f[0], f[1]), bc = midpoint(f[1], f[2]), ca = midpoint(f[2], f[0]);
      finer.push_back({f[0], ab, ca});
      finer.push_back({f[1], bc, ab});
      finer.push_back({f[2], ca, bc});
      finer.push_back({ab, bc, ca});
    }
    faces = std::move(finer);
  }
  MeshBuilder b;
  for (const Vector3& n : points) {
    // Clamped because rounding may leave n.y just past 1, where asin gives NaN.
    const Vector2 uv(0.5f + std::atan2(n.z, n.x) / (2.0f * Mathf::PI), 0.5f + std::asin(Mathf::Clamp(n.y, -1.0f, 1.0f)) / Mathf::PI);
    b.Add({n * radius, n, uv});
  }
  for (const auto& f : faces) b.Triangle(f[0], f[1], f[2]);
  return b.Build("Icosphere" + std::to_string(level));
}

Mesh Cylinder(float radius, float height, int segments) {
  segments = std::max(3, segments);
  const float h = height * 0.5f;
  MeshBuilder b;
  // One row of quads makes the open tube, with row 0 at the top.
  b.Grid(1, segments, [&](int i, int j) {
    const float phi = 2.0f * Mathf::PI * Fraction(j, segments);
    const Vector3 n(std::cos(phi), 0, std::sin(phi));
    return Vertex{n * radius + Vector3(0, i == 0 ? h : -h, 0), n, {Fraction(j, segments), i == 0 ? 1.0f : 0.0f}};
  });
  // The discs add rim vertices of their own, because their normals point along y; sharing the
  // tube's would round off the edge.
  b.Disc(radius, h, 1.0f, segments);
  b.Disc(radius, -h, -1.0f, segments);
  return b.Build("Cylinder");
}

Mesh Capsule(float radius, float height, int segments, int capRings) {
  segments = std::max(3, segments);
  capRings = std::max(1, capRings);
  // The height includes both caps: height 2 and radius 0.5 leave a half-length of 0.5 for the
  // straight part. A height below the diameter gives 0 and so a sphere.
  const float middle = std::max(0.0f, height * 0.5f - radius);
  const float total = 2.0f * (middle + radius);
  MeshBuilder b;
  // Rows 0..capRings run over the top cap down to its equator, the next capRings + 1 rows from
  // the bottom cap's equator to its pole; the band between the two equators is the straight part.
  const int rows = 2 * capRings + 1;
  b.Grid(rows, segments, [&](int i, int j) {
    const bool top = i <= capRings;
    // With capRings 5, row 0 is at angle 0, rows 5 and 6 are both at a quarter turn, and row 11 is
    // at a half turn. The equator rows differ only in the shift by middle.
    const float theta = top ? 0.5f * Mathf::PI * Fraction(i, capRings)
                            : 0.5f * Mathf::PI * (1.0f + Fraction(i - capRings - 1, capRings));
    const Vector3 n = SpherePoint(theta, 2.0f * Mathf::PI * Fraction(j, segments));
    const Vector3 p = n * radius + Vector3(0, top ? middle : -middle, 0);
    // The test avoids dividing by zero when both height and radius are zero.
    return Vertex{p, n, {Fraction(j, segments), total > 0 ? p.y / total + 0.5f : 0.5f}};
  });
  return b.Build("Capsule");
}

Mesh Cone(float radius, float height, int segments) {
  segments = std::max(3, segments);
  const float h = height * 0.5f;
  MeshBuilder b;
  // The side falls by height while it moves out by radius, so its normal goes out by height and up
  // by radius. Radius 0.5 and height 1 give about 0.894 outwards and 0.447 up.
  const auto sideNormal = [&](float phi) {
    return Vec3::Normalized(Vector3(std::cos(phi) * height, radius, std::sin(phi) * height));
  };
  for (int j = 0; j < segments; ++j) {
    const float phi0 = 2.0f * Mathf::PI * Fraction(j, segments);
    const float phi1 = 2.0f * Mathf::PI * Fraction(j + 1, segments);
    const float phiMid = 0.5f * (phi0 + phi1);
    const uint32_t a = b.Add({{radius * std::cos(phi0), -h, radius * std::sin(phi0)}, sideNormal(phi0), {Fraction(j, segments), 0}});
    const uint32_t c = b.Add({{radius * std::cos(phi1), -h, radius * std::sin(phi1)}, sideNormal(phi1), {Fraction(j + 1, segments), 0}});
    // Each segment has its own tip vertex, whose normal points along the middle of that segment; a
    // single shared tip could hold just one direction.
    const uint32_t apex = b.Add({{0, h, 0}, sideNormal(phiMid), {(Fraction(j, segments) + Fraction(j + 1, segments)) * 0.5f, 1}});
    b.Triangle(a, c, apex);
  }
  b.Disc(radius, -h, -1.0f, segments);
  return b.Build("Cone");
}

Mesh Plane(float size, int subdivisions) {
  subdivisions = std::max(1, subdivisions);
  MeshBuilder b;
  // Ten subdivisions give 121 vertices and 200 triangles, spread from -size / 2 to size / 2 on x
  // and z.
  b.Grid(subdivisions, subdivisions, [&](int i, int j) {
    const float u = Fraction(j, subdivisions), v = Fraction(i, subdivisions);
    return Vertex{{(u - 0.5f) * size, 0, (v - 0.5f) * size}, {0, 1, 0}, {u, v}};
  });
  return b.Build("Plane");
}

Mesh Quad(float size) {
  MeshBuilder b;
  const float h = size * 0.5f;
  // The front faces -z, towards a viewer who looks along +z.
  const Vector3 n(0, 0, -1);
  const uint32_t a = b.Add({{-h, -h, 0}, n, {0, 0}});
  const uint32_t c = b.Add({{h, -h, 0}, n, {1, 0}});
  const uint32_t d = b.Add({{h, h, 0}, n, {1, 1}});
  const uint32_t e = b.Add({{-h, h, 0}, n, {0, 1}});
  b.Quad(a, c, d, e);
  return b.Build("Quad");
}

Mesh Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
  majorSegments = std::max(3, majorSegments);
  minorSegments = std::max(3, minorSegments);
  MeshBuilder b;
  // Both directions repeat their first line of vertices at the end, which closes the ring and the
  // tube.
  b.Grid(majorSegments, minorSegments, [&](int i, int j) {
    const float phi = 2.0f * Mathf::PI * Fraction(i, majorSegments);
    const float theta = 2.0f * Mathf::PI * Fraction(j, minorSegments);
    const Vector3 ring(std::cos(phi), 0, std::sin(phi));
    // At theta 0 the normal points away from the axis, at a quarter turn straight up, and at a
    // half turn into the hole. majorRadius reaches the middle of the tube, so 0.5 and 0.15 give an
    // outer radius of 0.65.
    const Vector3 n = ring * std::cos(theta) + Vector3(0, std::sin(theta), 0);
    return Vertex{ring * majorRadius + n * minorRadius, n, {Fraction(i, majorSegments), Fraction(j, minorSegments)}};
  });
  return b.Build("Torus");
}

}  // namespace MeshPrimitives

}  // namespace engine
