// FlockFromPlayerShip.
#include "enemies/FlockFromPlayerShip.h"

#include "core/MatchHub.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Finds the nearest of the match's targets and pushes the agent straight away from it, more
// strongly the closer it is. Distances stay squared throughout.
void FlockFromPlayerShip::Load(const engine::JsonReader& reader) {
  minSqrDistance = reader.Float("minSqrDistance", minSqrDistance);
  // CalcMove divides by this value, so zero must not get through.
  if (minSqrDistance <= 0) reader.Fail("minSqrDistance", "must be above 0");
}

// The match's targets: none outside a match, and then nothing pushes.
engine::Vector3 FlockFromPlayerShip::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>&,
                                              FlockBehaviour&) {
  engine::Vector3 position = agent.position();
  const engine::Transform* nearest = nullptr;
  float best = 0;
  for (const auto& entry : MatchHub::EnemyTargets) {
    const engine::Transform* target = entry.Get();
    if (!target) continue;
    float s = engine::Vec3::SqrMagnitude(position - target->position());
    if (!nearest || s < best) {
      nearest = target;
      best = s;
    }
  }
  if (!nearest || best >= minSqrDistance) return engine::Vector3(0, 0, 0);
  // With the default 22500 (a radius of 150), a target 75 away gives best = 5625 and a push of
  // 16875 / 22500 = 0.75.
  return engine::Vec3::Normalized(position - nearest->position()) * ((minSqrDistance - best) / minSqrDistance);
}

}  // namespace spacetd
