// FlyPongBehaviour.
#include "enemies/FlyPongBehaviour.h"

namespace spacetd {

// Flies the ship to a random point on one side, then flips leftDir and draws a point on the other,
// without end. Speed follows how well the nose lines up with the point, so sharp turns are made
// slowly.
void FlyPongBehaviour::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  depthDistance = reader.Float("depthDistance", depthDistance);
  pongDistance = reader.Float("pongDistance", pongDistance);
  pongHeight = reader.Float("pongHeight", pongHeight);
  pongRadius = reader.Float("pongRadius", pongRadius);
  fixedShipHeight = reader.Bool("fixedShipHeight", fixedShipHeight);
}

void FlyPongBehaviour::FirstEntry() {
  if (fixedShipHeight) shipHeight = Position().y;
}

void FlyPongBehaviour::GetTargetPos() {
  // With the defaults the left point is centred on (-75, 15, 120) and spread by up to 30; a fixed
  // height then replaces y.
  targetPosition = engine::Vector3((leftDir ? -0.5f : 0.5f) * pongDistance, pongHeight, depthDistance) +
                   engine::Random::InsideUnitSphere() * pongRadius;
  if (fixedShipHeight) targetPosition.y = shipHeight;
}

void FlyPongBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  maxSpeed = ship()->Speed;
  leftDir = engine::Random::Value() < 0.5f;
  GetTargetPos();
}

void FlyPongBehaviour::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  SpaceShip* own = Active();
  if (!own) return;
  vDir = targetPosition - Position();
  if (engine::Vec3::SqrMagnitude(vDir) <= kSqrArriveDistance) {
    leftDir = !leftDir;
    GetTargetPos();
    // vDir still points to the old side, so steering waits for the next update.
    return;
  }
  // At 60 degrees off the point the ship gets half speed, at 90 none, and facing directly away
  // full speed again because of the Abs.
  speedFactor = engine::Mathf::Abs(engine::Vec3::Dot(Forward(), engine::Vec3::Normalized(vDir)));
  parts_.Push(Forward() * (maxSpeed * speedFactor));
  parts_.TurnToward(engine::Quat::LookRotation(vDir), maxTurn);
  own->CheckAndShoot();
}

}  // namespace spacetd
