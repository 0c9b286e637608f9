// SuicideBehaviour.
#include "enemies/SuicideBehaviour.h"

#include "platform/engine/Time.h"

namespace spacetd {

// Runs a ramming attack on a point that is fixed when the state is entered, so a target that moves
// afterwards is not followed. Entry also copies the ship's top speed and acceleration, and each
// update then compares the nose with the point, adjusts the thrust and turns the hull.
void SuicideBehaviour::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  minAngleFactor = reader.Float("minAngleFactor", minAngleFactor);
}

void SuicideBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  SuicideShip* own = ship();
  accelerating = false;
  engine::Transform* aimed = own->target.Get();
  // Without a target the ship aims one unit ahead of its nose.
  targetPosition = aimed ? aimed->position() : Position() + Forward();
  maxSpeed = own->MaxSpeed();
  accSpeed = own->Acceleration;
  currentSpeed = 0;
}

void SuicideBehaviour::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  if (!Active()) return;
  vDir = targetPosition - Position();
  speedFactor = HeadingFactor(vDir);
  if (speedFactor < minAngleFactor) {
    if (accelerating) {
      accelerating = false;
      currentSpeed = 0;
    }
  } else {
    accelerating = true;
    // The test comes before the addition, so the last gain can carry the speed slightly past
    // maxSpeed.
    if (currentSpeed < maxSpeed) currentSpeed += accSpeed * engine::Time::fixedDeltaTime();
    parts_.Push(Forward() * currentSpeed);
  }
  parts_.TurnToward(engine::Quat::LookRotation(vDir), maxTurn);
}

}  // namespace spacetd
