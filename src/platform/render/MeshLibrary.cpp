// MeshLibrary: generated primitives and registered meshes by name.
#include "platform/render/MeshLibrary.h"

#include <functional>
#include <map>

#include "platform/render/MeshPrimitives.h"

namespace engine {

namespace {

using Generator = std::function<Mesh()>;

// Serves meshes by name from static tables. Get returns an existing mesh or runs the generator of
// that name once and stores the result. For each generated mesh it also records the address and
// version, which Coarser compares to make sure that it was handed the unchanged built-in before it
// offers a lower-detail one. Register replaces a mesh and drops that record.
const std::map<std::string, Generator>& Generators() {
  static const std::map<std::string, Generator> generators = [] {
    // The table holds functions, so listing or testing names builds no geometry.
    std::map<std::string, Generator> g = {
        {"Cube", [] { return MeshPrimitives::Cube(); }},
        {"Sphere", [] { return MeshPrimitives::Sphere(); }},
        {"Icosphere", [] { return MeshPrimitives::Icosphere(2); }},
        {"Cylinder", [] { return MeshPrimitives::Cylinder(); }},
        {"Capsule", [] { return MeshPrimitives::Capsule(); }},
        {"Cone", [] { return MeshPrimitives::Cone(); }},
        {"Plane", [] { return MeshPrimitives::Plane(); }},
        {"Quad", [] { return MeshPrimitives::Quad(); }},
        {"Torus", [] { return MeshPrimitives::Torus(); }},
    };
    // The level is captured by value because the lambda runs long after the loop has ended.
    // "Icosphere" and "Icosphere2" have equal geometry but become two separate meshes.
    for (int level = 0; level <= 5; ++level)
      g["Icosphere" + std::to_string(level)] = [level] { return MeshPrimitives::Icosphere(level); };
    return g;
  }();
  return generators;
}

// The table owns a reference to each mesh, so a mesh stays alive when no filter uses it.
std::map<std::string, std::shared_ptr<Mesh>>& Meshes() {
  static std::map<std::string, std::shared_ptr<Mesh>> meshes;
  return meshes;
}

// Coarser versions, by detail level (1 to 3): their silhouettes stay within about half a pixel of
// the full mesh's at the sizes the renderer picks them for.
const std::map<std::string, Generator>& CoarseGenerators(int detail) {
  static const std::map<std::string, Generator> medium = [] {
    std::map<std::string, Generator> g = {
        {"Sphere", [] { return MeshPrimitives::Sphere(0.5f, 16, 10); }},
        {"Cylinder", [] { return MeshPrimitives::Cylinder(0.5f, 2.0f, 16); }},
        {"Capsule", [] { return MeshPrimitives::Capsule(0.5f, 2.0f, 16, 5); }},
        {"Cone", [] { return MeshPrimitives::Cone(0.5f, 1.0f, 16); }},
        {"Torus", [] { return MeshPrimitives::Torus(0.5f, 0.15f, 22, 8); }},
    };
    // Starts at 3 because this detail stands in level 2, which would gain nothing for level 2
    // itself. Level 5 drops from 20480 triangles to 320.
    for (int level = 3; level <= 5; ++level)
      g["Icosphere" + std::to_string(level)] = [] { return MeshPrimitives::Icosphere(2); };
    return g;
  }();
  static const std::map<std::string, Generator> coarse = [] {
    std::map<std::string, Generator> g = {
        {"Sphere", [] { return MeshPrimitives::Sphere(0.5f, 10, 6); }},
        {"Icosphere", [] { return MeshPrimitives::Icosphere(1); }},
        {"Cylinder", [] { return MeshPrimitives::Cylinder(0.5f, 2.0f, 10); }},
        {"Capsule", [] { return MeshPrimitives::Capsule(0.5f, 2.0f, 10, 3); }},
        {"Cone", [] { return MeshPrimitives::Cone(0.5f, 1.0f, 10); }},
        {"Torus", [] { return MeshPrimitives::Torus(0.5f, 0.15f, 14, 6); }},
    };
    // Level 1 has 80 triangles against 320 at level 2, so level 2 can be reduced here too.
    for (int level = 2; level <= 5; ++level)
      g["Icosphere" + std::to_string(level)] = [] { return MeshPrimitives::Icosphere(1); };
    return g;
  }();
  static const std::map<std::string, Generator> tiny = {
      {"Sphere", [] { return MeshPrimitives::Sphere(0.5f, 6, 4); }},
      {"Cylinder", [] { return MeshPrimitives::Cylinder(0.5f, 2.0f, 6); }},
      {"Capsule", [] { return MeshPrimitives::Capsule(0.5f, 2.0f, 6, 2); }},
      {"Cone", [] { return MeshPrimitives::Cone(0.5f, 1.0f, 6); }},
      {"Torus", [] { return MeshPrimitives::Torus(0.5f, 0.15f, 8, 4); }},
  };
  // Everything but 1 and 2 falls through to tiny; Coarser lets only 1 to 3 reach this point.
  return detail == 1 ? medium : detail == 2 ? coarse : tiny;
}

// The built-ins as generated (their version then), and their coarse versions once made.
struct Generated {
  // Used only for comparing addresses. The mesh is owned by Meshes(), and Register erases this
  // record when it replaces the entry.
  const Mesh* mesh = nullptr;
  uint64_t version = 0;
  // Indexed by detail directly, so element 0 stays empty.
  std::shared_ptr<Mesh> coarser[MeshLibrary::kDetailLevels];
  // Tells "not asked yet" from "asked, but there is no generator", since the pointer is null in
  // both cases.
  bool tried[MeshLibrary::kDetailLevels] = {};
};

std::map<std::string, Generated>& GeneratedMeshes() {
  static std::map<std::string, Generated> generated;
  return generated;
}

}  // namespace

// Stored meshes are searched first, so a registered mesh takes precedence over a generator of the
// same name.
std::shared_ptr<Mesh> MeshLibrary::Get(const std::string& name) {
  auto& meshes = Meshes();
  if (auto found = meshes.find(name); found != meshes.end()) return found->second;
  auto generator = Generators().find(name);
  if (generator == Generators().end()) return nullptr;
  auto mesh = std::make_shared<Mesh>(generator->second());
  // The generator may have chosen another name: "Icosphere" is built as "Icosphere2". Coarser
  // finds the record through the mesh's name, so it must equal the key.
  mesh->name = name;
  meshes.emplace(name, mesh);
  Generated& generated = GeneratedMeshes()[name];
  generated = Generated{};
  generated.mesh = mesh.get();
  // Read after the build, whose setters have already raised it: it starts at 1 and four setters
  // bring it to 5. Later geometry changes make it differ.
  generated.version = mesh->version();
  return mesh;
}

std::shared_ptr<Mesh> MeshLibrary::Coarser(const std::shared_ptr<Mesh>& mesh, int detail) {
  if (!mesh || detail < 1 || detail >= kDetailLevels) return nullptr;
  auto found = GeneratedMeshes().find(mesh->name);
  // A private copy from MeshFilter::mesh() fails here, as its name ends in " (Instance)"; the
  // address test catches another mesh that merely carries a built-in's name.
  if (found == GeneratedMeshes().end() || found->second.mesh != mesh.get() || found->second.version != mesh->version()) return nullptr;
  Generated& generated = found->second;
  if (!generated.tried[detail]) {
    // Set before the search, so a name without a coarse generator is looked up just once per
    // detail.
    generated.tried[detail] = true;
    const auto& generators = CoarseGenerators(detail);
    if (auto generator = generators.find(mesh->name); generator != generators.end()) {
      generated.coarser[detail] = std::make_shared<Mesh>(generator->second());
      generated.coarser[detail]->name = mesh->name + " (detail " + std::to_string(detail) + ")";
    }
  }
  return generated.coarser[detail];
}

bool MeshLibrary::Has(const std::string& name) { return Meshes().count(name) || Generators().count(name); }

void MeshLibrary::Register(const std::string& name, std::shared_ptr<Mesh> mesh) {
  // Drops the record together with its coarse versions, so they are not offered for the
  // replacement. Filters that already hold the old mesh keep it.
  GeneratedMeshes().erase(name);
  Meshes()[name] = std::move(mesh);
}

// Names come in the map's sorted order and leave out registered meshes.
std::vector<std::string> MeshLibrary::BuiltInNames() {
  std::vector<std::string> names;
  for (const auto& entry : Generators()) names.push_back(entry.first);
  return names;
}

}  // namespace engine
