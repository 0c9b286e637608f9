// UIPath: path look-ups over the running scenes.
#include "platform/ui/UIPath.h"

#include "platform/engine/Scene.h"
#include "platform/engine/World.h"

namespace engine {

namespace {
bool Searchable(const GameObject* go, bool includeInactive) {
  if (go->IsDestroying() || !go->scene() || !go->scene()->isRunning() || go->InTemplateSpace()) return false;
  return includeInactive || go->activeInHierarchy();
}

// A name ending in "*" stands for every name that starts with the rest ("After finish*").
bool NameMatches(const std::string& name, std::string_view pattern) {
  if (!pattern.empty() && pattern.back() == '*') return name.starts_with(pattern.substr(0, pattern.size() - 1));
  return name == pattern;
}

// Siblings may share a name (rows made from one template), so every match is tried in order.
GameObject* FindBelow(GameObject* from, std::string_view rest, bool includeInactive) {
  if (rest.empty()) return Searchable(from, includeInactive) ? from : nullptr;
  size_t slash = rest.find('/');
  std::string_view name = rest.substr(0, slash);
  std::string_view tail = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  Transform& t = from->transform();
  for (int i = 0; i < t.childCount(); ++i) {
    GameObject* child = t.GetChild(i)->gameObject();
    if (!NameMatches(child->name, name) || child->IsDestroying() || (!includeInactive && !child->activeSelf())) continue;
    if (GameObject* found = FindBelow(child, tail, includeInactive)) return found;
  }
  return nullptr;
}
}  // namespace

GameObject* UIPath::Find(std::string_view path, bool includeInactive) {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (const auto& object : World::Objects()) {
    GameObject* go = object.get();
    if (!go || go->name != head) continue;
    if (slash == std::string_view::npos) {
      if (Searchable(go, includeInactive)) return go;
      continue;
    }
    if (go->parent()) continue;
    if (GameObject* found = FindBelow(go, path.substr(slash + 1), includeInactive)) return found;
  }
  return nullptr;
}

}  // namespace engine
