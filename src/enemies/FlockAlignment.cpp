// FlockAlignment.
#include "enemies/FlockAlignment.h"

namespace spacetd {

// Averages the neighbours' forwards without normalizing the mean, so the result shortens as their
// headings diverge, and two opposite ones cancel to zero.
engine::Vector3 FlockAlignment::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                                         FlockBehaviour&) {
  if (boids.empty()) return agent.forward();
  engine::Vector3 sum(0, 0, 0);
  for (const engine::Transform* boid : boids) sum += boid->forward();
  return sum / static_cast<float>(boids.size());
}

}  // namespace spacetd
