// FlockBehaviour.
#include "enemies/FlockBehaviour.h"

#include "enemies/FlockGroup.h"
#include "enemies/FlockProfile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd {

void FlockBehaviour::Load(const engine::JsonReader& reader) {
  driveFactor = reader.Float("driveFactor", driveFactor);
  proximity = reader.Float("proximity", proximity);
  boidDepth = reader.Int("boidDepth", boidDepth);
  if (boidDepth < 0) reader.Fail("boidDepth", "cannot be negative");
  onDefaultAction = reader.String("onDefaultAction", onDefaultAction);
  std::string path = reader.RequiredString("behaviour");
  behaviour = engine::Resources::Load<FlockProfile>(path);
  if (!behaviour) reader.Fail("behaviour", "no flock profile \"" + path + "\"");
}

void FlockBehaviour::Init(engine::Animator& animator) {
  listBoids_.clear();
  if (!parts_.Take(animator)) return;
  FlockShip* own = parts_.ship.Get();
  maxSpeed = own->Speed;
  MaxTurn = own->turningSpeed;
  Group = own->Group;
  SqrAvoidanceRadius = proximity * proximity;
  sqrMaxSpeed = maxSpeed * maxSpeed;
}

engine::Vector3 FlockBehaviour::ForceVector() const {
  FlockShip* own = parts_.ship.Get();
  return own ? own->Force : engine::Vector3(0, 0, 0);
}

void FlockBehaviour::ClearForce() {
  if (FlockShip* own = parts_.ship.Get()) own->ClearForce();
}

void FlockBehaviour::Move(const engine::Vector3& velocity) {
  engine::Transform& body = *parts_.transform;
  // A standstill keeps the ship's facing rather than snapping it to the world's forward.
  if (engine::Vec3::SqrMagnitude(velocity) > 0) body.SetForward(velocity);
  parts_.Fly(velocity);
}

void FlockBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (parts_.Stale()) Init(animator);
}

void FlockBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  FlockShip* own = parts_.ship.Get();
  if (!own || parts_.Stale()) return;
  engine::Transform& body = *parts_.transform;
  FlockGroup* group = Group.get();
  if (!group || group->head.Get() == &body) {
    animator.SetBool(group && !group->lastAction.empty() ? group->lastAction : onDefaultAction, true);
    parts_.Fly(body.forward() * maxSpeed);
    return;
  }
  group->GetNearBoids(&body, listBoids_, boidDepth);
  engine::Vector3 velocity = behaviour ? behaviour->CalcMove(body, listBoids_, *this) * driveFactor : engine::Vector3(0, 0, 0);
  if (engine::Vec3::SqrMagnitude(velocity) > sqrMaxSpeed) velocity = engine::Vec3::Normalized(velocity) * maxSpeed;
  move = velocity;
  Move(velocity);
  own->CheckAndShoot();
}

}  // namespace spacetd
