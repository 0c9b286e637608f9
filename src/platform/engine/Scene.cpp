// Scene.
#include "platform/engine/Scene.h"

namespace engine {

// Holds a scene's path, roots and running state, and derives its display name from the path.
Scene::Scene(std::string path, int buildIndex, bool running)
    : path_(std::move(path)), name_(NameFromPath(path_)), buildIndex_(buildIndex), running_(running) {}

std::vector<GameObject*> Scene::GetRootGameObjects() const { return roots_; }

std::string Scene::NameFromPath(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of('.');
  // A dot in a folder name does not count: "a.b/Menu" has its dot before the name starts, giving
  // "Menu".
  if (dot == std::string::npos || dot < start) dot = path.size();
  return path.substr(start, dot - start);
}

}  // namespace engine
