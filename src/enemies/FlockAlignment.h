// FlockAlignment: fly the way the neighbours fly (their mean forward); alone, straight on.
#pragma once
#include "enemies/FlockProfile.h"

namespace spacetd {

class FlockAlignment : public FlockProfile {
 public:
  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& flockBehaviour) override;
};

}  // namespace spacetd
