// FlockProfile: a steering rule for flock members that are not their group's head, a designer
// asset that turns the member's situation (its transform, its neighbours in the group, its flock
// state) into a wanted velocity. Profiles combine: a composite sums others, each weighted and
// capped. One asset is shared by every agent whose state uses it.
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class FlockBehaviour;

class FlockProfile : public engine::ScriptableObject {
 public:
  /// Per-agent set-up; only the composite does anything (it passes the call on).
  virtual void Initialize(engine::Transform& agent, FlockBehaviour& flockBehaviour) {
    (void)agent;
    (void)flockBehaviour;
  }
  /// The wanted velocity; `boids` are the agent's neighbours in its group.
  virtual engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                                   FlockBehaviour& flockBehaviour) = 0;
};

}  // namespace spacetd
