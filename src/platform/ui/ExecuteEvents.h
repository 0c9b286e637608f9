// ExecuteEvents: finding the handlers of an event on an object and its parents, and calling them.
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace engine::ExecuteEvents {

template <class Handler>
bool CanHandle(const Component* c) {
  return c && !c->IsDestroying() && c->isActiveAndEnabled() && dynamic_cast<const Handler*>(c);
}

template <class Handler>
bool HasHandler(const GameObject* object) {
  if (!object || !object->activeInHierarchy()) return false;
  for (const auto& c : object->components())
    if (CanHandle<Handler>(c.get())) return true;
  return false;
}

/// Calls fn(handler) on every handling component of `object`; true when there was one. The
/// handlers are gathered first, so one may deactivate or destroy another safely.
template <class Handler, class Fn>
bool Execute(GameObject* object, Fn&& fn) {
  if (!object || !object->activeInHierarchy()) return false;
  std::vector<Ref<Component>> targets;
  for (const auto& c : object->components())
    if (CanHandle<Handler>(c.get())) targets.emplace_back(c.get());
  for (const Ref<Component>& ref : targets)
    if (Component* c = ref.Get(); CanHandle<Handler>(c)) fn(*dynamic_cast<Handler*>(c));
  return !targets.empty();
}

/// The object itself or the nearest parent with a handler; null when none.
template <class Handler>
GameObject* GetEventHandler(GameObject* object) {
  for (GameObject* go = object; go; go = go->parent())
    if (HasHandler<Handler>(go)) return go;
  return nullptr;
}

/// Executes on the nearest handler at or above `object` and returns it (null when none).
template <class Handler, class Fn>
GameObject* ExecuteHierarchy(GameObject* object, Fn&& fn) {
  GameObject* target = GetEventHandler<Handler>(object);
  if (target) Execute<Handler>(target, fn);
  return target;
}

}  // namespace engine::ExecuteEvents
