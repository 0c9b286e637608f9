// FlockManager.
#include "enemies/FlockManager.h"

#include <algorithm>

#include "enemies/FlockGroup.h"
#include "platform/engine/World.h"

namespace spacetd {

// Owns the list of groups through shared pointers, so dropping one here frees it only when no ship
// still holds it. The static reference names the manager in use: GetInstance fills it on demand,
// Awake claims it or destroys the newcomer's whole object, and OnDestroy lets it go.
engine::Ref<FlockManager> FlockManager::instance_;

FlockManager* FlockManager::GetInstance() {
  if (FlockManager* registered = instance_.Get()) return registered;
  FlockManager* found = engine::World::FindObjectOfType<FlockManager>(true);
  if (!found) found = engine::GameObject::Create("FlockManager")->AddComponent<FlockManager>();
  instance_ = found;
  return found;
}

void FlockManager::Awake() {
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

void FlockManager::OnDestroy() {
  // A duplicate being destroyed must not clear the reference to the manager that stays.
  if (instance_.Get() == this) instance_ = nullptr;
}

// Ids 2 and 5 give 6; the gap is not filled, but a removed top id can be handed out again.
int FlockManager::GetNextFlockId() const {
  int largest = 0;
  for (const auto& group : listGroups_)
    if (group->flockId > largest) largest = group->flockId;
  return largest + 1;
}

std::shared_ptr<FlockGroup> FlockManager::Append(int flockId) {
  auto group = std::make_shared<FlockGroup>(this, flockId);
  // The mutex is not recursive, so a caller must not hold it already.
  std::lock_guard<std::mutex> lock(locker_);
  listGroups_.push_back(group);
  return group;
}

std::shared_ptr<FlockGroup> FlockManager::GetNewGroup() { return Append(GetNextFlockId()); }

std::shared_ptr<FlockGroup> FlockManager::GetGroup(int flockId) {
  for (const auto& group : listGroups_)
    if (group->flockId == flockId) return group;
  return Append(flockId);
}

void FlockManager::ClearGroups() {
  std::lock_guard<std::mutex> lock(locker_);
  listGroups_.clear();
}

void FlockManager::RemoveGroup(const FlockGroup* group) {
  std::lock_guard<std::mutex> lock(locker_);
  auto it = std::find_if(listGroups_.begin(), listGroups_.end(), [group](const auto& g) { return g.get() == group; });
  if (it != listGroups_.end()) listGroups_.erase(it);
}

}  // namespace spacetd
