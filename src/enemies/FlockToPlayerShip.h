// FlockToPlayerShip: head for the co-op shared ship.
#pragma once
#include "enemies/FlockProfile.h"

namespace spacetd {

class FlockToPlayerShip : public FlockProfile {
 public:
  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& flockBehaviour) override;
};

}  // namespace spacetd
