// NetFlockBehaviour.
#include "multiplayer/NetFlockBehaviour.h"

#include "enemies/BotWeapon.h"
#include "enemies/FlockProfile.h"

namespace spacetd {

void NetFlockBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) {
  FlockBehaviour::OnStateEnter(animator, state);
  FlockShip* own = ship();
  if (!own) return;
  if (!weapon) weapon = own->GetFirstWeapon();
  engine::Transform* aimed = own->target.Get();
  // The aim point is fixed here and does not follow the target afterwards. A ship without a target
  // aims one unit straight ahead.
  targetPosition = aimed ? aimed->position() : parts_.transform->position() + parts_.transform->forward();
}

void NetFlockBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  FlockShip* own = ship();
  if (!own || parts_.Stale()) return;
  engine::Transform& body = *parts_.transform;
  FlockGroup* group = Group.get();
  // A ship without a group is treated like the head, but can only take the default action. It
  // still flies straight ahead in this step, so it does not stall while the animator changes
  // state.
  if (!group || group->head.Get() == &body) {
    animator.SetBool(group && !group->lastAction.empty() ? group->lastAction : onDefaultAction, true);
    own->IsShooting = false;
    parts_.Fly(body.forward() * maxSpeed);
    return;
  }
  group->GetNearBoids(&body, listBoids_, boidDepth);
  engine::Vector3 velocity = behaviour ? behaviour->CalcMove(body, listBoids_, *this) * driveFactor : engine::Vector3(0, 0, 0);
  // Only the length is cut, not the direction: with maxSpeed 10, a velocity of (0, 0, 25) becomes
  // (0, 0, 10).
  if (engine::Vec3::SqrMagnitude(velocity) > sqrMaxSpeed) velocity = engine::Vec3::Normalized(velocity) * maxSpeed;
  move = velocity;
  Move(velocity);
  BotWeapon* gun = weapon.Get();
  // Set anew each step, so the flag drops as soon as the point leaves the weapon's angle.
  own->IsShooting = gun && gun->TargetInAngle(targetPosition);
  if (own->IsShooting) gun->ReloadAndShoot();
}

}  // namespace spacetd
