// FlyBackBehaviour.
#include "enemies/FlyBackBehaviour.h"

namespace spacetd {

// Entry fixes a base rotation and an end distance; updates then push the ship along its own nose
// while turning it toward a tilted copy of that base. The tilt is redrawn each time the timer runs
// out. Reaching the distance finishes the state.
void FlyBackBehaviour::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  maxUpAngle = reader.Float("maxUpAngle", maxUpAngle);
  maxDownAngle = reader.Float("maxDownAngle", maxDownAngle);
  maxSideAngle = reader.Float("maxSideAngle", maxSideAngle);
  maxDist = reader.Float("maxDist", maxDist);
  addRandomDist = reader.Float("addRandomDist", addRandomDist);
  randomAngle = reader.Float("randomAngle", randomAngle);
  minFlyTime = reader.Float("minFlyTime", minFlyTime);
  maxFlyTime = reader.Float("maxFlyTime", maxFlyTime);
}

void FlyBackBehaviour::NewHeading() {
  // The tilt is applied to mainRot rather than to the last randRot, so repeated draws do not add
  // up and carry the ship off course.
  randRot = mainRot * RandomTilt(randomAngle);
  timer.Activate(engine::Random::Range(minFlyTime, maxFlyTime));
}

void FlyBackBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  maxSqrDist = RandomSqrDistance(maxDist, addRandomDist);
  engine::Transform* aimed = target.Get();
  // The target's rotation is read once here, so its later turns do not move the heading.
  mainRot = (aimed ? aimed->rotation() : engine::Quat::Identity) * RandomTurnAway(maxUpAngle, maxDownAngle, maxSideAngle);
  NewHeading();
}

void FlyBackBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Active()) return;
  engine::Transform* aimed = target.Get();
  if (aimed) distV = aimed->position() - Position();
  if (timer.IsFinished()) NewHeading();
  // Without a target there is no distance to reach: the ship flies on along its turn-away.
  if (aimed && engine::Vec3::SqrMagnitude(distV) >= maxSqrDist) {
    // The update that ends the state neither pushes nor turns the ship.
    Finish(animator);
    return;
  }
  parts_.Push(Forward() * maxSpeed);
  parts_.TurnToward(randRot, maxTurn);
}

}  // namespace spacetd
