// FlockCohesion: turn smoothly toward the neighbours' centre. The smoothing velocity lives in the
// asset, so every agent that uses one cohesion asset shares it.
#pragma once
#include "enemies/FlockProfile.h"

namespace spacetd {

class FlockCohesion : public FlockProfile {
 public:
  float agentSmoothTime = 0.5f;
  engine::Vector3 curVelocity{0, 0, 0};

  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& flockBehaviour) override;
  void Load(const engine::JsonReader& reader) override;

  /// The critically damped spring from `current` toward `target` over `step` seconds, with no
  /// speed cap; never passes the target.
  static engine::Vector3 SmoothDamp(const engine::Vector3& current, const engine::Vector3& target,
                                    engine::Vector3& velocity, float smoothTime, float step);
};

}  // namespace spacetd
