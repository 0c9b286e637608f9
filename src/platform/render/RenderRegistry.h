// RenderRegistry: the enabled render components of each type, so backends and the frame step
// find what to draw without walking the scene.
//
// A component joins its type's list in OnEnable and leaves it in OnDisable (and, as a safety
// net, in its destructor). Lists keep enable order, which is the order things are stepped and
// handed to the backend. Templates and inactive objects are never listed.
#pragma once
#include <algorithm>
#include <vector>

namespace engine {

class RenderRegistry {
 public:
  /// MeshRenderer, LineRenderer, TrailRenderer, VolumetricLine, ParticleSystem, Light, Camera,
  /// Animation: the enabled ones, in the order they were enabled.
  template <class T>
  static const std::vector<T*>& All() {
    return Items<T>();
  }
  template <class T>
  static void Add(T* item) {
    auto& items = Items<T>();
    if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
  }
  template <class T>
  static void Remove(T* item) {
    auto& items = Items<T>();
    auto found = std::find(items.begin(), items.end(), item);
    if (found != items.end()) items.erase(found);
  }
  template <class T>
  static bool Contains(const T* item) {
    const auto& items = Items<T>();
    return std::find(items.begin(), items.end(), item) != items.end();
  }

 private:
  // Never freed: components destroyed during shutdown still remove themselves safely.
  template <class T>
  static std::vector<T*>& Items() {
    static auto* items = new std::vector<T*>();
    return *items;
  }
};

}  // namespace engine
