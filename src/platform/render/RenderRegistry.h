// RenderRegistry: the enabled render components of each type, so backends and the frame step
// find what to draw without walking the scene.
//
// A component joins its type's list in OnEnable and leaves it in OnDisable (and, as a safety
// net, in its destructor). Lists keep enable order, which is the order things are stepped and
// handed to the backend. Templates and inactive objects are never listed.
#pragma once
#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace engine {

class RenderRegistry {
 public:
  /// MeshRenderer, LineRenderer, TrailRenderer, VolumetricLine, ParticleSystem, Light, Camera,
  /// Animation: the enabled ones, in the order they were enabled.
  template <class T>
  static const std::vector<T*>& All() {
    return Items<T>().items;
  }
  template <class T>
  static void Add(T* item) {
    auto& list = Items<T>();
    if (list.members.insert(item).second) list.items.push_back(item);
  }
  // Things enabled last (shots, effects) leave first, so the search starts at the end.
  template <class T>
  static void Remove(T* item) {
    auto& list = Items<T>();
    if (list.members.erase(item) == 0) return;
    auto found = std::find(list.items.rbegin(), list.items.rend(), item);
    list.items.erase(std::next(found).base());
  }
  template <class T>
  static bool Contains(const T* item) {
    return Items<T>().members.count(const_cast<T*>(item)) > 0;
  }

 private:
  template <class T>
  struct List {
    std::vector<T*> items;            // in enable order
    std::unordered_set<T*> members;  // the same, for look-ups
  };
  // Never freed: components destroyed during shutdown still remove themselves safely.
  template <class T>
  static List<T>& Items() {
    static auto* list = new List<T>();
    return *list;
  }
};

}  // namespace engine
