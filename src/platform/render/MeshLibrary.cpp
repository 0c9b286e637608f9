// MeshLibrary: generated primitives and registered meshes by name.
#include "platform/render/MeshLibrary.h"

#include <functional>
#include <map>

#include "platform/render/MeshPrimitives.h"

namespace engine {

namespace {

using Generator = std::function<Mesh()>;

const std::map<std::string, Generator>& Generators() {
  static const std::map<std::string, Generator> generators = [] {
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
    for (int level = 0; level <= 5; ++level)
      g["Icosphere" + std::to_string(level)] = [level] { return MeshPrimitives::Icosphere(level); };
    return g;
  }();
  return generators;
}

std::map<std::string, std::shared_ptr<Mesh>>& Meshes() {
  static std::map<std::string, std::shared_ptr<Mesh>> meshes;
  return meshes;
}

}  // namespace

std::shared_ptr<Mesh> MeshLibrary::Get(const std::string& name) {
  auto& meshes = Meshes();
  if (auto found = meshes.find(name); found != meshes.end()) return found->second;
  auto generator = Generators().find(name);
  if (generator == Generators().end()) return nullptr;
  auto mesh = std::make_shared<Mesh>(generator->second());
  mesh->name = name;
  meshes.emplace(name, mesh);
  return mesh;
}

bool MeshLibrary::Has(const std::string& name) { return Meshes().count(name) || Generators().count(name); }

void MeshLibrary::Register(const std::string& name, std::shared_ptr<Mesh> mesh) { Meshes()[name] = std::move(mesh); }

std::vector<std::string> MeshLibrary::BuiltInNames() {
  std::vector<std::string> names;
  for (const auto& entry : Generators()) names.push_back(entry.first);
  return names;
}

}  // namespace engine
