// FlockForcing: the push gathered from outside (asteroids), consumed as it is read.
#pragma once
#include "enemies/FlockProfile.h"

namespace spacetd {

class FlockForcing : public FlockProfile {
 public:
  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& flockBehaviour) override;
};

}  // namespace spacetd
