// C2FromPlayerShip, C2ToPlayerShip, C2RandomForward.
#include "campaign2/C2FlockProfiles.h"

#include "campaign2/ModuleController.h"
#include "enemies/FlockBehaviour.h"
#include "platform/math/Random.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Turns the position of the player's ship into steering vectors for flock members: a push away
// that fades with distance, a unit pull, and a wandering heading held for a while. Directions go
// through SafeUnit, so an agent sitting on its target gets zero instead of a division by zero. The
// profiles hold only settings; C2RandomForward keeps its changing state in the caller's
// FlockBehaviour.
engine::Vector3 SafeUnit(const engine::Vector3& v) {
  float length = engine::Vec3::Magnitude(v);
  return length <= 1e-5f ? engine::Vector3(0, 0, 0) : v / length;
}

namespace {
engine::Transform* Player() {
  ModuleController* ship = ModuleController::Instance();
  return ship ? ship->transform() : nullptr;
}
}  // namespace

void C2FromPlayerShip::Load(const engine::JsonReader& reader) {
  minSqrDistance = reader.Float("minSqrDistance", minSqrDistance);
  // Written as a negation so that NaN is refused too; CalcMove divides by this value.
  if (!(minSqrDistance > 0)) reader.Fail("minSqrDistance", "must be above 0");
}

engine::Vector3 C2FromPlayerShip::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>&, FlockBehaviour&) {
  engine::Transform* player = Player();
  if (!player) return {0, 0, 0};
  engine::Vector3 v = agent.position() - player->position();
  float f = engine::Vec3::SqrMagnitude(v);
  if (f >= minSqrDistance) return {0, 0, 0};
  // Strength falls linearly with squared distance and reaches zero at the edge: with 14400 (120
  // units), an agent 60 away has f = 3600 and gets 0.75.
  return SafeUnit(v) * ((minSqrDistance - f) / minSqrDistance);
}

engine::Vector3 C2ToPlayerShip::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>&, FlockBehaviour&) {
  engine::Transform* player = Player();
  return player ? SafeUnit(player->position() - agent.position()) : engine::Vector3(0, 0, 0);
}

void C2RandomForward::Load(const engine::JsonReader& reader) {
  minTime = reader.Float("minTime", minTime);
  maxTime = reader.Float("maxTime", maxTime);
  maxUpAngle = reader.Float("maxUpAngle", maxUpAngle);
  maxSideAngle = reader.Float("maxSideAngle", maxSideAngle);
}

engine::Vector3 C2RandomForward::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>&,
                                          FlockBehaviour& behaviour) {
  engine::Transform* player = Player();
  if (!behaviour.TimerRandForward) behaviour.TimerRandForward.emplace();
  // Without a ship the last heading stays in force.
  if (player && behaviour.TimerRandForward->IsFinished()) {
    float u = engine::Random::Value();
    float yaw = engine::Random::Range(-maxSideAngle, maxSideAngle);
    engine::Vector3 p = engine::Quat::Euler(-u * maxUpAngle, yaw, 0) * engine::Vec3::Forward * 75.0f;
    engine::Vector3 aim = player->position() + player->rotation() * p;
    // The heading is fixed when drawn and is not corrected as the ships move, until the timer
    // ends.
    behaviour.VectorRandForward = SafeUnit(aim - agent.position());
    behaviour.TimerRandForward->Activate(engine::Random::Range(minTime, maxTime));
  }
  return behaviour.VectorRandForward;
}

}  // namespace spacetd
