// FlockAvoidance: move away from the neighbours that come within the avoidance radius.
#pragma once
#include "enemies/FlockProfile.h"

namespace spacetd {

class FlockAvoidance : public FlockProfile {
 public:
  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& flockBehaviour) override;
};

}  // namespace spacetd
