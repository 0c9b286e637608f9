// RotateSideBehaviour.
#include "enemies/RotateSideBehaviour.h"

namespace spacetd {

// Picks a broadside heading once on entry, then turns toward it and tries to shoot on each update;
// a target that moves later does not change the heading.
void RotateSideBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  SpaceShip* own = ship();
  float side = engine::Random::Value() < 0.5f ? 90.0f : -90.0f;
  // Without a target the ship turns broadside to where it faces.
  engine::Transform* aimed = own->target.Get();
  engine::Vector3 toTarget = aimed ? aimed->position() - Position() : Forward();
  // Multiplied on the right, the yaw turns about the aim's own up axis.
  qDir = engine::Quat::LookRotation(toTarget) * engine::Quat::Euler(0, side, 0);
  own->TurretShoot = true;
}

void RotateSideBehaviour::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  SpaceShip* own = Active();
  if (!own) return;
  parts_.TurnToward(qDir, maxTurn);
  own->CheckAndShoot();
}

}  // namespace spacetd
