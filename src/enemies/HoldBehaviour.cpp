// HoldBehaviour.
#include "enemies/HoldBehaviour.h"

namespace spacetd {

// Sends the ship to a random point in a box, then stops pushing it, turns it sideways and lets it
// fire. Each update refreshes vDir and sqrDist before choosing between MoveToPoint and Hold, which
// both rely on holdPosition to notice a change of mode.
void HoldBehaviour::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  depthDistance = reader.Float("depthDistance", depthDistance);
  heightDistance = reader.Float("heightDistance", heightDistance);
  depthArea = reader.Float("depthArea", depthArea);
  widthArea = reader.Float("widthArea", widthArea);
  heightArea = reader.Float("heightArea", heightArea);
  useSpeedSlow = reader.Bool("useSpeedSlow", useSpeedSlow);
  speedSlowDistance = reader.Float("speedSlowDistance", speedSlowDistance);
  minSpeedFactor = reader.Float("minSpeedFactor", minSpeedFactor);
}

void HoldBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  holdPosition = false;
  float a = engine::Random::Value();
  float b = engine::Random::Value();
  float c = engine::Random::Value();
  // Taking off 0.5 centres the box: a = 0.75 and a width of 40 give x = 10.
  targetPosition = engine::Vector3((a - 0.5f) * widthArea, (b - 0.5f) * heightArea + heightDistance,
                                   (c - 0.5f) * depthArea + depthDistance);
}

void HoldBehaviour::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  SpaceShip* own = Active();
  if (!own) return;
  vDir = targetPosition - Position();
  sqrDist = engine::Vec3::SqrMagnitude(vDir);
  // The drift limit must be the larger one, or a ship between the two would change mode at every
  // update.
  bool moving = holdPosition ? sqrDist > kSqrDriftDistance : sqrDist > kSqrSettleDistance;
  if (moving)
    MoveToPoint(*own);
  else
    Hold(*own);
}

void HoldBehaviour::MoveToPoint(SpaceShip& own) {
  if (holdPosition) {
    holdPosition = false;
    own.TurretShoot = false;
  }
  speedFactor = HeadingFactor(vDir);
  if (useSpeedSlow && sqrDist < sqrSlowDistance) {
    float t = engine::Mathf::Clamp01(sqrDist / sqrSlowDistance);
    // Halfway into the slow zone t is 0.25, so a minimum of 0.2 scales the speed by 0.4. The outer
    // Max keeps a badly aligned ship from stalling.
    speedFactor = engine::Mathf::Max(speedFactor * (minSpeedFactor + t * (1 - minSpeedFactor)), minSpeedFactor);
  }
  parts_.Push(Forward() * (maxSpeed * speedFactor));
  parts_.TurnToward(engine::Quat::LookRotation(vDir), maxTurn);
}

void HoldBehaviour::Hold(SpaceShip& own) {
  if (!holdPosition) {
    holdPosition = true;
    own.TurretShoot = true;
    // Drawn once on arrival; drawing it at every update would make the ship swing between the
    // sides.
    qDir = engine::Quat::LookRotation(engine::Random::Value() < 0.5f ? engine::Vec3::Left : engine::Vec3::Right);
  }
  parts_.TurnToward(qDir, maxTurn);
  own.CheckAndShoot();
}

}  // namespace spacetd
