// FlockCrossPlayership: fly across the line to the co-op shared ship, a heading drawn anew every
// few seconds.
#pragma once
#include "enemies/FlockProfile.h"

namespace spacetd {

class FlockCrossPlayership : public FlockProfile {
 public:
  float minTime = 3, maxTime = 5;
  float randomAngle = 20;

  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& flockBehaviour) override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
