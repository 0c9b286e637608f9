// Prefabs: named object templates, each built once and kept inactive outside the running scenes.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Prefabs {
 public:
  using Builder = std::function<GameObject*()>;
  static void Register(const std::string& name, Builder builder);
  static bool Has(const std::string& name);
  /// The template, built on first use; null (and logged) for an unknown name.
  static GameObject* Get(const std::string& name);
  /// Builds `builder`'s objects in the template space and returns the root it gives.
  static GameObject* BuildTemplate(const Builder& builder);
  static std::vector<std::string> Names();
  /// Forgets built templates (their objects go with World::Reset); builders stay.
  static void ForgetBuilt();
};

}  // namespace engine
