// RetireBehaviour.
#include "enemies/RetireBehaviour.h"

namespace spacetd {

// Steers the ship along a heading fixed on entry and ends the state once its z passes maxDistance.
void RetireBehaviour::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  maxDistance = reader.Float("maxDistance", maxDistance);
  changeHeight = reader.Float("changeHeight", changeHeight);
}

void RetireBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  // At z 100, with maxDistance 220 and changeHeight 0, this is (0, 0, 120).
  dir = engine::Vector3(0, changeHeight, maxDistance - Position().z);
  qForward = engine::Quat::LookRotation(dir);
}

void RetireBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Active()) return;
  if (Position().z > maxDistance) {
    Finish(animator);
    return;
  }
  // The push follows the nose, so the path curves while the ship turns.
  parts_.Push(Forward() * maxSpeed);
  parts_.TurnToward(qForward, maxTurn);
}

}  // namespace spacetd
