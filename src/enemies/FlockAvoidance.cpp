// FlockAvoidance.
#include "enemies/FlockAvoidance.h"

#include "enemies/FlockBehaviour.h"

namespace spacetd {

// Averages the offsets from the neighbours strictly inside the avoidance radius, testing squared
// lengths against the square that FlockBehaviour::Init stores.
engine::Vector3 FlockAvoidance::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                                         FlockBehaviour& flockBehaviour) {
  engine::Vector3 position = agent.position();
  engine::Vector3 sum(0, 0, 0);
  int close = 0;
  for (const engine::Transform* boid : boids) {
    engine::Vector3 away = position - boid->position();
    if (engine::Vec3::SqrMagnitude(away) >= flockBehaviour.SqrAvoidanceRadius) continue;
    sum += away;
    ++close;
  }
  // Divides by the close neighbours, not by all boids; with none close, the check avoids a
  // division by zero.
  return close > 0 ? sum / static_cast<float>(close) : engine::Vector3(0, 0, 0);
}

}  // namespace spacetd
