// FlockCrossPlayership.
#include "enemies/FlockCrossPlayership.h"

#include "core/SharedShip.h"
#include "enemies/FlockBehaviour.h"
#include "platform/math/Random.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Steers an agent sideways to its line to the shared ship and holds that heading until a timer
// ends. The timer and heading live in the agent's FlockBehaviour, so agents using the same profile
// keep separate ones.
void FlockCrossPlayership::Load(const engine::JsonReader& reader) {
  minTime = reader.Float("minTime", minTime);
  maxTime = reader.Float("maxTime", maxTime);
  randomAngle = reader.Float("randomAngle", randomAngle);
}

engine::Vector3 FlockCrossPlayership::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>&,
                                               FlockBehaviour& flockBehaviour) {
  if (!flockBehaviour.TimerCross) flockBehaviour.TimerCross.emplace();
  if (!flockBehaviour.TimerCross->IsFinished()) return flockBehaviour.VectorCross;
  SharedShip* shared = SharedShip::Instance();
  // The timer is not started here, so the old heading is returned and the ship is looked up again
  // on the next call.
  if (!shared) return flockBehaviour.VectorCross;
  engine::Vector3 d = engine::Vec3::Normalized(shared->transform()->position() - agent.position());
  d.z = 0;
  flockBehaviour.VectorCross = engine::Vec3::Cross(d, agent.forward());
  // The double cross product leaves the part of forward perpendicular to d: for d (1, 0, 0) and
  // forward (0.6, 0, 0.8) it gives (0, 0, 0.8).
  engine::Vector3 across = engine::Vec3::Cross(flockBehaviour.VectorCross, d);
  float pitch = engine::Random::Range(-randomAngle, randomAngle);
  float yaw = engine::Random::Range(-randomAngle, randomAngle);
  flockBehaviour.VectorCross = engine::Quat::Euler(pitch, yaw, 0) * across;
  flockBehaviour.TimerCross->Activate(engine::Random::Range(minTime, maxTime));
  return flockBehaviour.VectorCross;
}

}  // namespace spacetd
