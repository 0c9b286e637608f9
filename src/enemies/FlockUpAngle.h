// FlockUpAngle: the shared ship's up axis, scaled by a curve of the angle between it and the
// direction to the ship.
#pragma once
#include "enemies/FlockProfile.h"
#include "platform/math/AnimationCurve.h"

namespace spacetd {

class FlockUpAngle : public FlockProfile {
 public:
  /// Angle in degrees to factor.
  engine::AnimationCurve curveUp;

  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& flockBehaviour) override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
