// FlockFlyBackBehaviour.
#include "enemies/FlockFlyBackBehaviour.h"

#include "enemies/FlockGroup.h"
#include "platform/engine/Time.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

namespace {
// Flies a ship away from its target along a randomly drawn heading until a drawn distance is
// passed. OnStateEnter caches the ship's parts when they are stale, settles the heading and draws
// the distance; updates turn and fly until the finish bool is set. The group carries the heading
// and the name of this state's bool from one head to the next.
constexpr float kSameRotationDot = 0.999999f;
}

void FlockFlyBackBehaviour::Load(const engine::JsonReader& reader) {
  speedFactor = reader.Float("speedFactor", speedFactor);
  maxUpAngle = reader.Float("maxUpAngle", maxUpAngle);
  maxDownAngle = reader.Float("maxDownAngle", maxDownAngle);
  maxSideAngle = reader.Float("maxSideAngle", maxSideAngle);
  maxDist = reader.Float("maxDist", maxDist);
  addRandomDist = reader.Float("addRandomDist", addRandomDist);
  doShoot = reader.Bool("doShoot", doShoot);
  randomAngle = reader.Float("randomAngle", randomAngle);
  onExitDeactivate = reader.String("onExitDeactivate", onExitDeactivate);
  onFinishActivate = reader.String("onFinishActivate", onFinishActivate);
}

engine::Transform* FlockFlyBackBehaviour::Target() const {
  if (group && group->target) return group->target.Get();
  SpaceShip* own = parts_.ship.Get();
  return own ? own->target.Get() : nullptr;
}

void FlockFlyBackBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  bool drawHeading = true;
  if (parts_.Stale()) {
    if (!parts_.Take(animator)) return;
    SpaceShip* own = parts_.ship.Get();
    maxSpeed = own->Speed * speedFactor;
    maxTurn = own->turningSpeed;
    group = own->Group;
    // A new head carries on with the turn-away its group already flies.
    if (group && engine::Quat::Dot(group->rotation, engine::Quat::Identity) <= kSameRotationDot) {
      // The dot of two unit quaternions is the cosine of half the angle between them, so a group
      // rotation within about 0.16 degrees of identity counts as no turn-away to carry on.
      mainRot = group->rotation;
      drawHeading = false;
    }
  }
  // Entering again with the parts still cached comes here too, so each new run of the same head
  // draws afresh.
  if (drawHeading) {
    engine::Transform* target = Target();
    engine::Quaternion frame = target ? target->rotation() : engine::Quat::Identity;
    mainRot = frame * RandomTurnAway(maxUpAngle, maxDownAngle, maxSideAngle);
    if (group) group->rotation = mainRot;
  }
  if (group) group->lastAction = onExitDeactivate;
  maxSqrDist = RandomSqrDistance(maxDist, addRandomDist);
  // The tilt goes into randRot alone; the group keeps the untilted heading, so tilts do not add up
  // from head to head.
  randRot = mainRot * RandomTilt(randomAngle);
}

void FlockFlyBackBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  SpaceShip* own = parts_.ship.Get();
  if (!own || parts_.Stale()) return;
  engine::Transform& body = *parts_.transform;
  engine::Transform* target = Target();
  if (target) distV = target->position() - body.position();
  // Without a target there is no distance to reach: the ship flies on along its turn-away.
  if (!target || engine::Vec3::SqrMagnitude(distV) < maxSqrDist) {
    parts_.TurnToward(randRot, maxTurn);
    parts_.Fly(body.forward() * maxSpeed);
  } else {
    // With maxSqrDist at 10000, a target 80 away gives 6400 and the ship flies on, while 120 away
    // gives 14400 and ends the turn-away; the ship is not moved in that update.
    animator.SetBool(onFinishActivate, true);
  }
  if (doShoot) own->CheckAndShoot();
}

void FlockFlyBackBehaviour::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  animator.SetBool(onExitDeactivate, false);
}

}  // namespace spacetd
