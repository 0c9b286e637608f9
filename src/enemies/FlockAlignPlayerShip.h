// FlockAlignPlayerShip: fly half the way the co-op shared ship flies.
#pragma once
#include "enemies/FlockProfile.h"

namespace spacetd {

class FlockAlignPlayerShip : public FlockProfile {
 public:
  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& flockBehaviour) override;
};

}  // namespace spacetd
