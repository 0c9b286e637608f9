// NetRotateSide.
#include "multiplayer/NetRotateSide.h"

namespace spacetd {

namespace {
// Adds firing to the inherited broadside hold and stops slow drift: below this squared speed,
// about 0.32 units per second, the body's velocity is set to zero, while a faster body keeps its
// motion.
constexpr float kSqrStill = 0.1f;
}

void NetRotateSide::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) {
  RotateSideBehaviour::OnStateEnter(animator, state);
  if (SpaceShip* own = Active()) own->IsShooting = true;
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
