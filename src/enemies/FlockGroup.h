// FlockGroup: enemy ships that fly together. Members in registration order, the head that leads
// (the first to join), the group's target, the behaviour the head last entered (so that a new
// head carries on with it), and the turn-away rotation the members share.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/GameObject.h"

namespace spacetd {

class FlockManager;

class FlockGroup {
 public:
  FlockGroup(FlockManager* manager, int flockId);

  int flockId;
  /// Cleared when the first member joins.
  bool isShooting = false;
  engine::Ref<engine::Transform> head;
  /// The bool of the behaviour state the head last entered; empty for none.
  std::string lastAction;
  engine::Ref<engine::Transform> target;
  /// The fly-back rotation shared by the members.
  engine::Quaternion rotation = engine::Quat::Identity;
  engine::Ref<FlockManager> manager;

  const std::vector<engine::Ref<engine::Transform>>& BoidsList() const { return listTransform_; }
  /// A random member; none for an empty group.
  engine::Transform* GetRandomBoid() const;
  /// Fills `boids` with up to `depth` members registered before `ship` and `depth` after it,
  /// in list order (a ship not in the group gets the first `depth`).
  void GetNearBoids(const engine::Transform* ship, std::vector<engine::Transform*>& boids, int depth) const;
  /// What a caller keeps of a ship's place between calls, so that it finds the place again
  /// without a look-up while the member list is unchanged.
  struct PlaceHint {
    uint64_t version = 0;  ///< the list's version, which names the group too
    engine::ObjectId ship;
    int place = -1;
  };
  /// The same as the call above; `hint` saves the look-up of the ship's place.
  void GetNearBoids(const engine::Transform* ship, std::vector<engine::Transform*>& boids, int depth,
                    PlaceHint& hint) const;
  /// Joins at the end; the first member of an empty group leads it and gives it its target.
  void Register(engine::Transform* member, engine::Transform* groupTarget);
  /// Leaves; a leaving head hands over to the first remaining member.
  void Deregister(engine::Transform* member);
  /// Takes the group out of its manager's list.
  void Destroy();

 private:
  std::vector<engine::Ref<engine::Transform>> listTransform_;
  // Each member's first place in the list, so a ship finds itself without walking the group;
  // rebuilt after a member leaves (the places behind it move up).
  mutable std::unordered_map<const engine::Transform*, int> places_;
  mutable bool placesStale_ = false;
  // Changes whenever the member list does; unique across all groups, so a hint never matches
  // another group's list.
  uint64_t version_;

  /// The ship's place in the list (-1 when it is not a member).
  int PlaceOf(const engine::Transform* ship) const;
  void Collect(int place, std::vector<engine::Transform*>& boids, int depth) const;
};

}  // namespace spacetd
