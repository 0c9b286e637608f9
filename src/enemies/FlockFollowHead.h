// FlockFollowHead: steer toward the group's head (the offset itself, not normalised).
#pragma once
#include "enemies/FlockProfile.h"

namespace spacetd {

class FlockFollowHead : public FlockProfile {
 public:
  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& flockBehaviour) override;
};

}  // namespace spacetd
