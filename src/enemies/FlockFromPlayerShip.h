// FlockFromPlayerShip: a push away from the nearest of the match's targets once inside a radius,
// growing as the squared distance shrinks.
#pragma once
#include "enemies/FlockProfile.h"

namespace spacetd {

class FlockFromPlayerShip : public FlockProfile {
 public:
  float minSqrDistance = 22500;

  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& flockBehaviour) override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
