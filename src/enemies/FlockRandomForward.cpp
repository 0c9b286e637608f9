// FlockRandomForward.
#include "enemies/FlockRandomForward.h"

#include "enemies/FlockBehaviour.h"
#include "platform/math/Random.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Holds one slightly turned heading until its timer runs out, then draws the next. The asset is
// shared, so heading and timer are kept in the agent's FlockBehaviour and agents do not disturb
// each other.
void FlockRandomForward::Load(const engine::JsonReader& reader) {
  minTime = reader.Float("minTime", minTime);
  maxTime = reader.Float("maxTime", maxTime);
  randomAngle = reader.Float("randomAngle", randomAngle);
}

engine::Vector3 FlockRandomForward::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>&,
                                             FlockBehaviour& flockBehaviour) {
  // A state without its own slot gets one here; a new timer reads as finished.
  if (!flockBehaviour.TimerRandForward) flockBehaviour.TimerRandForward.emplace();
  if (!flockBehaviour.TimerRandForward->IsFinished()) return flockBehaviour.VectorRandForward;
  float pitch = engine::Random::Range(-randomAngle, randomAngle);
  float yaw = engine::Random::Range(-randomAngle, randomAngle);
  // The turn starts from the agent's forward at this moment, not from the last heading drawn, and
  // is made about the world axes because it multiplies from the left.
  flockBehaviour.VectorRandForward = engine::Quat::Euler(pitch, yaw, 0) * agent.forward();
  flockBehaviour.TimerRandForward->Activate(engine::Random::Range(minTime, maxTime));
  return flockBehaviour.VectorRandForward;
}

}  // namespace spacetd
