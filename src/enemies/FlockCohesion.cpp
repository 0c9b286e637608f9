// FlockCohesion.
#include "enemies/FlockCohesion.h"

#include "platform/engine/Time.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Steers by easing the agent's forward toward the offset to its neighbours' centre. CalcMove
// averages the positions and hands both vectors to SmoothDamp, which advances the stored velocity
// along with the result.
engine::Vector3 FlockCohesion::SmoothDamp(const engine::Vector3& current, const engine::Vector3& target,
                                          engine::Vector3& velocity, float smoothTime, float step) {
  if (step <= 0) return current;
  smoothTime = engine::Mathf::Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * step;
  // Approximates exp(-x) with a polynomial: smoothTime 0.5 and step 0.02 give omega 4, x 0.08 and
  // a decay of about 0.923.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  engine::Vector3 change = current - target;
  engine::Vector3 temp = (velocity + omega * change) * step;
  velocity = (velocity - omega * temp) * e;
  engine::Vector3 out = target + (change + temp) * e;
  // A positive dot means the step went past the target; the result is then put on the target and
  // the velocity becomes zero.
  if (engine::Vec3::Dot(target - current, out - target) > 0) {
    out = target;
    velocity = (out - target) / step;
  }
  return out;
}

engine::Vector3 FlockCohesion::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                                        FlockBehaviour&) {
  if (boids.empty()) return engine::Vector3(0, 0, 0);
  engine::Vector3 centre(0, 0, 0);
  for (const engine::Transform* boid : boids) centre += boid->position();
  centre /= static_cast<float>(boids.size());
  return SmoothDamp(agent.forward(), centre - agent.position(), curVelocity, agentSmoothTime, engine::Time::deltaTime());
}

void FlockCohesion::Load(const engine::JsonReader& reader) {
  agentSmoothTime = reader.Float("agentSmoothTime", agentSmoothTime);
}

}  // namespace spacetd
