// UIPath: interface elements by their path of names from a root, "Canvas/Menu/StartButton".
#pragma once
#include <string>
#include <string_view>

#include "platform/engine/GameObject.h"

namespace engine {

class UIPath {
 public:
  /// The object at `path` in the running scenes (templates are not searched). A path without
  /// "/" finds any object of that name. Below the root, a name ending in "*" matches every name
  /// that starts with the rest (rows named after their content). Inactive objects are found only
  /// when asked.
  static GameObject* Find(std::string_view path, bool includeInactive = false);
  template <class T>
  static T* Find(std::string_view path, bool includeInactive = false) {
    GameObject* object = Find(path, includeInactive);
    return object ? object->GetComponent<T>() : nullptr;
  }
  /// The path of an object, for messages and scripts.
  static std::string Of(const GameObject* object) { return object ? object->Path() : std::string(); }
};

}  // namespace engine
