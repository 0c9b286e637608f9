// FlockGroup.
#include "enemies/FlockGroup.h"

#include "enemies/FlockManager.h"
#include "platform/math/Random.h"

namespace spacetd {

namespace {
// Keeps flock members in joining order and tells a ship which members stand beside it in that
// order, not in space. The map of places is a shortcut for that search: a leaving member marks it
// stale and the next look-up rebuilds it. Joining and leaving also take a new number from this
// counter, which makes a caller's PlaceHint expire. Numbers start at 1, so a fresh hint with
// version 0 matches no group.
uint64_t lastVersion = 0;
}

FlockGroup::FlockGroup(FlockManager* owner, int id) : flockId(id), manager(owner), version_(++lastVersion) {}

engine::Transform* FlockGroup::GetRandomBoid() const {
  if (listTransform_.empty()) return nullptr;
  return listTransform_[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(listTransform_.size())))].Get();
}

int FlockGroup::PlaceOf(const engine::Transform* ship) const {
  int count = static_cast<int>(listTransform_.size());
  if (placesStale_) {
    places_.clear();
    // emplace ignores a key it already holds, so a repeated pointer keeps its first place.
    for (int i = 0; i < count; ++i) places_.emplace(listTransform_[static_cast<size_t>(i)].Get(), i);
    placesStale_ = false;
  }
  auto at = places_.find(ship);
  if (at == places_.end()) return -1;
  if (listTransform_[static_cast<size_t>(at->second)].Get() == ship) return at->second;
  // The remembered place belongs to a member since destroyed at the same address: look it up.
  for (int i = 0; i < count; ++i)
    if (listTransform_[static_cast<size_t>(i)].Get() == ship) return i;
  return -1;
}

void FlockGroup::Collect(int k, std::vector<engine::Transform*>& boids, int depth) const {
  int count = static_cast<int>(listTransform_.size());
  for (int i = -depth; i <= depth; ++i) {
    // With k = 1, depth 2 and four members, i = -2 falls off the front and 0 is the ship itself,
    // so places 0, 2 and 3 are added. For a non-member k is -1, and i = 1 is the first to reach
    // the list.
    if (i == 0 || k + i < 0 || k + i >= count) continue;
    if (engine::Transform* member = listTransform_[static_cast<size_t>(k + i)].Get()) boids.push_back(member);
  }
}

void FlockGroup::GetNearBoids(const engine::Transform* ship, std::vector<engine::Transform*>& boids, int depth) const {
  boids.clear();
  Collect(PlaceOf(ship), boids, depth);
}

void FlockGroup::GetNearBoids(const engine::Transform* ship, std::vector<engine::Transform*>& boids, int depth,
                              PlaceHint& hint) const {
  boids.clear();
  // The place depends only on the member list, which has not changed since the hint was taken
  // while the version is the same.
  if (!ship) {
    // A null ship has no id to remember, so the hint stays as it was.
    Collect(PlaceOf(ship), boids, depth);
    return;
  }
  // The id is compared too, since the same hint may come back with another ship; a place of -1 is
  // remembered like any other.
  if (hint.version != version_ || !(hint.ship == ship->GetId())) hint = PlaceHint{version_, ship->GetId(), PlaceOf(ship)};
  Collect(hint.place, boids, depth);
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
  version_ = ++lastVersion;
}

void FlockGroup::Deregister(engine::Transform* member) {
  for (auto it = listTransform_.begin(); it != listTransform_.end(); ++it) {
    if (it->Get() != member) continue;
    listTransform_.erase(it);
    placesStale_ = true;
    version_ = ++lastVersion;
    // A group that becomes empty keeps its old head until the next Register replaces it.
    if (head.Get() == member && !listTransform_.empty()) head = listTransform_.front().Get();
    return;
  }
}

void FlockGroup::Destroy() {
  // The list may hold the last shared reference, so this call can free the group: touch no member
  // after it.
  if (FlockManager* owner = manager.Get()) owner->RemoveGroup(this);
}

}  // namespace spacetd
