// Prefabs.
#include "platform/engine/Prefabs.h"

#include <map>

#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/World.h"

namespace engine {

namespace {
// Maps names to builder functions and turns each into a template object when it is first asked
// for. Get runs the builder with the template scene as the creation target and keeps the root in a
// handle, so later calls return the same object while it lives.
struct Entry {
  Prefabs::Builder builder;
  Ref<GameObject> built;
};
std::map<std::string, Entry>& Registry() {
  static std::map<std::string, Entry> registry;
  return registry;
}
}  // namespace

// Registering a name again replaces the builder and drops the handle to the old template, so the
// next Get builds anew.
void Prefabs::Register(const std::string& name, Builder builder) { Registry()[name] = Entry{std::move(builder), {}}; }

bool Prefabs::Has(const std::string& name) { return Registry().count(name) != 0; }

GameObject* Prefabs::BuildTemplate(const Builder& builder) {
  World::PushCreationScene(World::TemplateScene());
  GameObject* root = nullptr;
  try {
    root = builder();
  } catch (...) {
    // The creation scene is a stack; without this pop, objects made after a failed build would
    // still go to the template scene.
    World::PopCreationScene();
    throw;
  }
  World::PopCreationScene();
  return root;
}

GameObject* Prefabs::Get(const std::string& name) {
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    Log::Error("Unknown template \"" + name + "\"");
    return nullptr;
  }
  if (!it->second.built) it->second.built = BuildTemplate(it->second.builder);
  return it->second.built.Get();
}

std::vector<std::string> Prefabs::Names() {
  std::vector<std::string> names;
  for (auto& [name, entry] : Registry()) names.push_back(name);
  return names;
}

void Prefabs::ForgetBuilt() {
  for (auto& [name, entry] : Registry()) entry.built = nullptr;
}

}  // namespace engine
