// Scene: the objects loaded together from one build-index entry.
#pragma once
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
 public:
  Scene(std::string path, int buildIndex, bool running);
  /// The path between its last "/" and its last ".".
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  int buildIndex() const { return buildIndex_; }
  /// A running scene's objects get callbacks; templates and scenes being built are not running.
  bool isRunning() const { return running_; }
  std::vector<GameObject*> GetRootGameObjects() const;

  static std::string NameFromPath(const std::string& path);

 private:
  friend class World;
  friend class SceneManager;
  friend class Transform;
  std::string path_;
  std::string name_;
  std::vector<GameObject*> roots_;
  int buildIndex_;
  bool running_;
};

}  // namespace engine
