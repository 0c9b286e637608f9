// SceneManager: scenes by build index, loaded now or asynchronously with activation held back.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"

namespace engine {

struct SceneEntry {
  std::string path;             ///< e.g. "Assets/Scenes/Menu.unity": the name is "Menu"
  std::function<void()> build;  ///< creates the scene's objects; may throw to refuse the load
};

/// Progress of an asynchronous load: it stops at 0.9 while activation is held.
class AsyncOperation {
 public:
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
  bool failed = false;
  Event<> completed;

 private:
  friend class SceneManager;
  int buildIndex = -1;
};

class SceneManager {
 public:
  static void SetBuildTable(std::vector<SceneEntry> scenes);
  static int sceneCountInBuildSettings() { return static_cast<int>(table_.size()); }
  static int BuildIndexOf(const std::string& nameOrPath);
  /// The path of the scene at a build index; empty for an unknown index.
  static std::string PathOf(int buildIndex);

  /// Inside a frame the load happens at the frame's end; outside, at once.
  /// Returns false for an unknown index; a scene whose build fails is refused and the
  /// current scene stays.
  static bool LoadScene(int buildIndex);
  static bool LoadScene(const std::string& name) { return LoadScene(BuildIndexOf(name)); }
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  /// Loads a scene that is not in the build table (tools and checks), now; same rules as LoadScene.
  static bool LoadScene(const SceneEntry& entry);
  static Scene* GetActiveScene();
  /// The error of the last refused load.
  static const std::string& lastError() { return lastError_; }

  static Event<Scene*> sceneLoaded;
  static Event<Scene*> sceneUnloaded;

  /// Called by the loop at a frame's end: advances async loads and runs queued loads.
  static void Pump();
  static void Reset();

 private:
  static bool LoadNow(int buildIndex);
  static bool LoadEntry(const SceneEntry& entry, int buildIndex);
  static std::vector<SceneEntry> table_;
  static std::vector<int> queued_;
  static std::vector<std::shared_ptr<AsyncOperation>> pending_;
  static std::string lastError_;
  static int hook_;
};

}  // namespace engine
