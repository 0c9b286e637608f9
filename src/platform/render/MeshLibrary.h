// MeshLibrary: meshes shared by name, the procedural primitives first among them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"

namespace engine {

/// Built-in names: "Cube", "Sphere", "Icosphere" (level 2) and "Icosphere0".."Icosphere5",
/// "Cylinder", "Capsule", "Cone", "Plane", "Quad", "Torus" (the MeshPrimitives defaults). A
/// built-in is generated on first use and then shared: every Get of a name gives the same mesh,
/// so changing it changes every filter that uses it (take MeshFilter::mesh() for a private copy).
class MeshLibrary {
 public:
  /// The mesh of that name, or null for a name neither built in nor registered.
  static std::shared_ptr<Mesh> Get(const std::string& name);
  static bool Has(const std::string& name);
  /// Adds or replaces a named mesh (generated ships, asteroids).
  static void Register(const std::string& name, std::shared_ptr<Mesh> mesh);
  static std::vector<std::string> BuiltInNames();
  /// Coarser tessellations of a built-in round primitive (sphere, icosphere from level 2, capsule,
  /// cylinder, cone, torus) of the same shape and size, for when it covers few pixels: `detail` 1
  /// has about two thirds of its segments, 2 about two fifths, 3 (not for icospheres) a quarter.
  /// Null for detail 0 or out of range, for any other mesh, and for a built-in whose geometry was
  /// changed after Get.
  static constexpr int kDetailLevels = 4;
  static std::shared_ptr<Mesh> Coarser(const std::shared_ptr<Mesh>& mesh, int detail);
};

}  // namespace engine
