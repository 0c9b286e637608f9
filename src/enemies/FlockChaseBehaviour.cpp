// FlockChaseBehaviour.
#include "enemies/FlockChaseBehaviour.h"

#include "enemies/FlockGroup.h"
#include "platform/engine/Time.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Flies a ship at a target shared through its group until a drawn distance is reached.
// OnStateEnter caches parts, speeds and targets through Init or, while the cache still holds,
// draws a new target; then it fixes the end distance and the first aim. Updates renew the aim when
// its timer ends, and set the finish bool instead of flying once the ship is close.
void FlockChaseBehaviour::Load(const engine::JsonReader& reader) {
  speedFactor = reader.Float("speedFactor", speedFactor);
  minDist = reader.Float("minDist", minDist);
  addRandomDist = reader.Float("addRandomDist", addRandomDist);
  randomAngle = reader.Float("randomAngle", randomAngle);
  minFlyTime = reader.Float("minFlyTime", minFlyTime);
  maxFlyTime = reader.Float("maxFlyTime", maxFlyTime);
  onExitDeactivate = reader.String("onExitDeactivate", onExitDeactivate);
  onFinishActivate = reader.String("onFinishActivate", onFinishActivate);
}

void FlockChaseBehaviour::Init(engine::Animator& animator) {
  if (!parts_.Take(animator)) return;
  SpaceShip* own = parts_.ship.Get();
  maxSpeed = own->Speed * speedFactor;
  maxTurn = own->turningSpeed;
  group = own->Group;
  targets = SpaceShip::ModeTargets();
  if (!group) return;
  // A group without a target gets one here; a ship that finds one set adopts it, so a new head
  // continues the same chase.
  if (!group->target) {
    // With no targets to draw from, the ship keeps the one it has.
    if (engine::Transform* drawn = SpaceShip::RandomEntry(targets)) own->target = drawn;
    group->target = own->target.Get();
  } else {
    own->target = group->target.Get();
  }
}

engine::Transform* FlockChaseBehaviour::ChaseTarget() const {
  if (group && group->target) return group->target.Get();
  SpaceShip* own = parts_.ship.Get();
  return own ? own->target.Get() : nullptr;
}

void FlockChaseBehaviour::NewAim() {
  engine::Transform* target = ChaseTarget();
  engine::Vector3 position = parts_.transform->position();
  distV = target ? target->position() - position : parts_.transform->forward();
  engine::Quaternion aim = engine::Quat::LookRotation(distV);
  // The aim stays frozen until the timer ends, so the ship turns toward where the target was at
  // this moment, plus the tilt.
  randRot = aim * RandomTilt(randomAngle);
  timer.Activate(engine::Random::Range(minFlyTime, maxFlyTime));
}

void FlockChaseBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (parts_.Stale()) {
    Init(animator);
    // NewAim dereferences the cached transform, so a failed Take has to stop here.
    if (!parts_.ship) return;
  } else if (engine::Transform* drawn = SpaceShip::RandomEntry(targets)) {
    parts_.ship->target = drawn;
    if (group) group->target = drawn;
  }
  // FlockBehaviour sets the bool of this name on the group's head, which lets a successor resume
  // the run.
  if (group) group->lastAction = onExitDeactivate;
  minSqrDist = RandomSqrDistance(minDist, addRandomDist);
  NewAim();
}

void FlockChaseBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  SpaceShip* own = parts_.ship.Get();
  if (!own || parts_.Stale()) return;
  engine::Transform& body = *parts_.transform;
  engine::Transform* target = ChaseTarget();
  if (timer.IsFinished()) NewAim();
  // Without a target the run has nothing to close on: the ship holds its heading.
  if (target) distV = target->position() - body.position();
  // Both sides are squared: with minSqrDist at 2500, a target 60 away gives 3600 and the run goes
  // on, while 45 away gives 2025 and ends it.
  if (!target || engine::Vec3::SqrMagnitude(distV) > minSqrDist) {
    if (target) parts_.TurnToward(randRot, maxTurn);
    parts_.Fly(body.forward() * maxSpeed);
  } else {
    animator.SetBool(onFinishActivate, true);
  }
  own->CheckAndShoot();
}

void FlockChaseBehaviour::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  animator.SetBool(onExitDeactivate, false);
}

}  // namespace spacetd
