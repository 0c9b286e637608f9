// ChaseBehaviour.
#include "enemies/ChaseBehaviour.h"

namespace spacetd {

// Flies the ship forward at full push while turning it toward randRot, a tilted heading that
// NewAim draws on entry and again whenever the timer runs out. Between draws the heading stays
// fixed even if the target moves, while the distance is measured anew on each update.
void ChaseBehaviour::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  minDist = reader.Float("minDist", minDist);
  addRandomDist = reader.Float("addRandomDist", addRandomDist);
  randomAngle = reader.Float("randomAngle", randomAngle);
  minFlyTime = reader.Float("minFlyTime", minFlyTime);
  maxFlyTime = reader.Float("maxFlyTime", maxFlyTime);
}

void ChaseBehaviour::NewAim() {
  engine::Transform* aimed = target.Get();
  distV = aimed ? aimed->position() - Position() : Forward();
  randRot = engine::Quat::LookRotation(distV) * RandomTilt(randomAngle);
  timer.Activate(engine::Random::Range(minFlyTime, maxFlyTime));
}

void ChaseBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  // Drawn once per entry and kept squared, so the check on each update needs no square root.
  minSqrDist = RandomSqrDistance(minDist, addRandomDist);
  NewAim();
}

void ChaseBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  SpaceShip* own = Active();
  if (!own) return;
  engine::Transform* aimed = target.Get();
  if (aimed) distV = aimed->position() - Position();
  if (timer.IsFinished()) NewAim();
  // Without a target there is nothing to close on: the ship holds its heading and keeps going.
  if (aimed && engine::Vec3::SqrMagnitude(distV) <= minSqrDist) {
    Finish(animator);
    return;
  }
  parts_.Push(Forward() * maxSpeed);
  if (aimed) parts_.TurnToward(randRot, maxTurn);
  own->CheckAndShoot();
}

}  // namespace spacetd
