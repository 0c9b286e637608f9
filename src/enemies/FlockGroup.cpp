// FlockGroup.
#include "enemies/FlockGroup.h"

#include "enemies/FlockManager.h"
#include "platform/math/Random.h"

namespace spacetd {

FlockGroup::FlockGroup(FlockManager* owner, int id) : flockId(id), manager(owner) {}

engine::Transform* FlockGroup::GetRandomBoid() const {
  if (listTransform_.empty()) return nullptr;
  return listTransform_[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(listTransform_.size())))].Get();
}

void FlockGroup::GetNearBoids(const engine::Transform* ship, std::vector<engine::Transform*>& boids, int depth) const {
  boids.clear();
  int count = static_cast<int>(listTransform_.size());
  if (placesStale_) {
    places_.clear();
    for (int i = 0; i < count; ++i) places_.emplace(listTransform_[static_cast<size_t>(i)].Get(), i);
    placesStale_ = false;
  }
  int k = -1;
  if (auto at = places_.find(ship); at != places_.end() && listTransform_[static_cast<size_t>(at->second)].Get() == ship) {
    k = at->second;
  } else if (at != places_.end()) {
    // The remembered place belongs to a member since destroyed at the same address: look it up.
    for (int i = 0; i < count; ++i)
      if (listTransform_[static_cast<size_t>(i)].Get() == ship) {
        k = i;
        break;
      }
  }
  for (int i = -depth; i <= depth; ++i) {
    if (i == 0 || k + i < 0 || k + i >= count) continue;
    if (engine::Transform* member = listTransform_[static_cast<size_t>(k + i)].Get()) boids.push_back(member);
  }
}

void FlockGroup::Register(engine::Transform* member, engine::Transform* groupTarget) {
  if (listTransform_.empty()) {
    head = member;
    target = groupTarget;
    isShooting = false;
  }
  auto [at, added] = places_.emplace(member, static_cast<int>(listTransform_.size()));
  if (!added && listTransform_[static_cast<size_t>(at->second)].Get() != member) placesStale_ = true;
  listTransform_.push_back(member);
}

void FlockGroup::Deregister(engine::Transform* member) {
  for (auto it = listTransform_.begin(); it != listTransform_.end(); ++it) {
    if (it->Get() != member) continue;
    listTransform_.erase(it);
    placesStale_ = true;
    if (head.Get() == member && !listTransform_.empty()) head = listTransform_.front().Get();
    return;
  }
}

void FlockGroup::Destroy() {
  if (FlockManager* owner = manager.Get()) owner->RemoveGroup(this);
}

}  // namespace spacetd
