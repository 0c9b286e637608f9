// NetFlockChaseBehaviour.
#include "multiplayer/NetFlockChaseBehaviour.h"

#include "enemies/BotWeapon.h"

namespace spacetd {

void NetFlockChaseBehaviour::Init(engine::Animator& animator) {
  FlockChaseBehaviour::Init(animator);
  if (SpaceShip* own = ship()) weapon = own->GetFirstWeapon();
}

void NetFlockChaseBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) {
  FlockChaseBehaviour::OnStateEnter(animator, state);
  target = ChaseTarget();
}

void NetFlockChaseBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  SpaceShip* own = ship();
  if (!own || parts_.Stale()) return;
  engine::Transform& body = *parts_.transform;
  engine::Transform* chased = target.Get();
  // Without a target the ship's own forward stands in, which also gives LookRotation a usable
  // direction.
  engine::Vector3 d = chased ? chased->position() - body.position() : body.forward();
  // The tilted heading is drawn only when the timer runs out. In between the ship holds it even if
  // the target moves, which makes the run imprecise.
  if (timer.IsFinished()) {
    randRot = engine::Quat::LookRotation(d) * RandomTilt(randomAngle);
    timer.Activate(engine::Random::Range(minFlyTime, maxFlyTime));
  }
  // Both sides are squared distances. A ship that has lost its target keeps flying here without
  // firing, since only closeness to a target ends the run.
  if (!chased || engine::Vec3::SqrMagnitude(d) > minSqrDist) {
    parts_.TurnToward(randRot, maxTurn);
    parts_.Fly(body.forward() * maxSpeed);
    BotWeapon* gun = weapon.Get();
    own->IsShooting = chased && gun && gun->TargetInAngle(chased->position());
    if (own->IsShooting) gun->ReloadAndShoot();
    return;
  }
  animator.SetBool(onFinishActivate, true);
  // Cleared on the way out, or the flag would stay set from the last step of the run.
  own->IsShooting = false;
}

}  // namespace spacetd
