// SceneManager.
#include "platform/engine/SceneManager.h"

#include <exception>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace engine {

// Loads scenes from a build table and swaps each in for the active one. SetBuildTable comes first:
// it fills the table and hooks Pump to the frame's end. Requests made inside a frame are queued
// and asynchronous ones wait in a pending list; Pump takes both to LoadEntry, which builds the new
// scene before it lets go of the old one.
std::vector<SceneEntry> SceneManager::table_;
std::vector<int> SceneManager::queued_;
std::vector<std::shared_ptr<AsyncOperation>> SceneManager::pending_;
std::string SceneManager::lastError_;
int SceneManager::hook_ = 0;
Event<Scene*> SceneManager::sceneLoaded;
Event<Scene*> SceneManager::sceneUnloaded;

namespace {
// How far an asynchronous load gets each frame before it waits for activation at 0.9.
constexpr float kAsyncProgressPerFrame = 0.3f;
}  // namespace

void SceneManager::SetBuildTable(std::vector<SceneEntry> scenes) {
  table_ = std::move(scenes);
  // A nonzero hook means Pump is already installed; replacing the table must not add a second one.
  if (!hook_) hook_ = World::AddHook(EPhase::FrameEnd, 100, [] { Pump(); });
}

int SceneManager::BuildIndexOf(const std::string& nameOrPath) {
  // The first match wins, so of two scenes sharing a file name, the later is reachable only by
  // path or index.
  for (size_t i = 0; i < table_.size(); ++i)
    if (table_[i].path == nameOrPath || Scene::NameFromPath(table_[i].path) == nameOrPath) return static_cast<int>(i);
  return -1;
}

std::string SceneManager::PathOf(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) return {};
  return table_[static_cast<size_t>(buildIndex)].path;
}

Scene* SceneManager::GetActiveScene() { return World::ActiveScene(); }

bool SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
    lastError_ = "No scene with build index " + std::to_string(buildIndex);
    Log::Error(lastError_);
    return false;
  }
  // Swapping scenes now would destroy objects the current frame may still be using.
  if (World::InFrame()) {
    queued_.push_back(buildIndex);
    return true;
  }
  return LoadNow(buildIndex);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  op->buildIndex = buildIndex;
  if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
    lastError_ = "No scene with build index " + std::to_string(buildIndex);
    Log::Error(lastError_);
    op->failed = op->isDone = true;
    return op;
  }
  pending_.push_back(op);
  return op;
}

bool SceneManager::LoadNow(int buildIndex) { return LoadEntry(table_[static_cast<size_t>(buildIndex)], buildIndex); }

bool SceneManager::LoadScene(const SceneEntry& entry) { return LoadEntry(entry, -1); }

bool SceneManager::LoadEntry(const SceneEntry& entry, int buildIndex) {
  // Build the new scene while it is not running, so nothing wakes before the whole scene exists
  // and a refused build leaves the current scene as it was.
  Scene* scene = World::CreateScene(entry.path, buildIndex, false);
  World::PushCreationScene(scene);
  try {
    if (entry.build) entry.build();
  } catch (const std::exception& e) {
    World::PopCreationScene();
    World::DestroyScene(scene);
    lastError_ = "Scene \"" + Scene::NameFromPath(entry.path) + "\" refused to load: " + e.what();
    Log::Error(lastError_);
    return false;
  }
  World::PopCreationScene();
  Scene* old = World::ActiveScene();
  if (old && old != scene) {
    // Listeners are told before the destruction, while the old scene can still be inspected.
    sceneUnloaded.Invoke(old);
    World::DestroyScene(old);
  }
  World::SetActiveScene(scene);
  World::RunScene(scene);
  sceneLoaded.Invoke(scene);
  return true;
}

void SceneManager::Pump() {
  for (size_t i = 0; i < pending_.size();) {
    auto op = pending_[i];
    // Progress goes 0.3, 0.6, 0.9, so an unheld load activates on its third Pump; a held one stays
    // at 0.9.
    if (op->progress < 0.9f) op->progress = std::min(0.9f, op->progress + kAsyncProgressPerFrame);
    if (op->progress >= 0.9f && op->allowSceneActivation) {
      // Removed before loading, because callbacks run by the load may change the pending list; the
      // local pointer keeps the operation alive.
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
      op->failed = !LoadNow(op->buildIndex);
      op->progress = 1;
      op->isDone = true;
      op->completed.Invoke();
      continue;
    }
    ++i;
  }
  // Taking the whole queue first means a load requested during these loads waits for the next Pump
  // instead of changing the list being walked.
  auto queued = std::move(queued_);
  queued_.clear();
  for (int index : queued) LoadNow(index);
}

void SceneManager::Reset() {
  // The build table and the frame hook stay, so loading works again without another SetBuildTable.
  // Dropped asynchronous loads never report completion.
  queued_.clear();
  pending_.clear();
  lastError_.clear();
}

}  // namespace engine
