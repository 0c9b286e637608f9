// NetRotateSide.
#include "multiplayer/NetRotateSide.h"

namespace spacetd {

namespace {
constexpr float kSqrStill = 0.1f;
}

void NetRotateSide::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  SpaceShip* own = ship();
  float side = engine::Random::Value() < 0.5f ? 90.0f : -90.0f;
  // Without a target the ship turns broadside to where it faces.
  engine::Transform* aimed = own->target.Get();
  engine::Vector3 toTarget = aimed ? aimed->position() - Position() : Forward();
  qDir = engine::Quat::LookRotation(toTarget) * engine::Quat::Euler(0, side, 0);
  own->IsShooting = true;
}

void NetRotateSide::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  SpaceShip* own = Active();
  if (!own) return;
  if (engine::Rigidbody* body = parts_.rb.Get(); body && engine::Vec3::SqrMagnitude(body->velocity) < kSqrStill)
    body->velocity = engine::Vector3(0, 0, 0);
  own->RotateToDirection(qDir);
  own->ReloadAndShoot();
}

}  // namespace spacetd
