// FlockRandomForward: a heading a little off the agent's forward, drawn anew every few seconds.
#pragma once
#include "enemies/FlockProfile.h"

namespace spacetd {

class FlockRandomForward : public FlockProfile {
 public:
  float minTime = 3, maxTime = 5;
  float randomAngle = 20;

  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& flockBehaviour) override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
