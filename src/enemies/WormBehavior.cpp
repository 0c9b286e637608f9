// WormBehavior.
#include "enemies/WormBehavior.h"

#include "core/AssetFields.h"
#include "enemies/WormParts.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"

namespace spacetd {

namespace {
/// Euler (x, y, 0) = angle x a random unit 2D direction.
engine::Quaternion RandomTurn(float angle) {
  // The random direction decides how the angle is split between x and y: with angle 20 and a
  // direction of 90 degrees, the turn is 20 about y and none about x.
  const float a = engine::Random::Range(0.0f, 360.0f) * engine::Mathf::Deg2Rad;
  return engine::Quat::Euler(angle * engine::Mathf::Cos(a), angle * engine::Mathf::Sin(a), 0);
}
}  // namespace

void WormBehavior::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  checkDelay = reader.Float("checkDelay", checkDelay);
  checkRadius = reader.Float("checkRadius", checkRadius);
  checkLayers = ReadLayers(reader, "checkLayers", checkLayers);
  attackLayers = ReadLayers(reader, "attackLayers", attackLayers);
  avoidMultiplier = reader.Float("avoidMultiplier", avoidMultiplier);
  targetMultiplier = reader.Float("targetMultiplier", targetMultiplier);
  randomAngle = reader.Float("randomAngle", randomAngle);
  minRandomTime = reader.Float("minRandomTime", minRandomTime);
  maxRandomTime = reader.Float("maxRandomTime", maxRandomTime);
  minDistUp = reader.Float("minDistUp", minDistUp);
  minUpAngle = reader.Float("minUpAngle", minUpAngle);
  maxUpAngle = reader.Float("maxUpAngle", maxUpAngle);
  attackTime = reader.Float("attackTime", attackTime);
  disableDistance = reader.Float("disableDistance", disableDistance);
  scaredDelay = reader.Float("scaredDelay", scaredDelay);
}

void WormBehavior::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  // The hull and its target points come from the scene the worm is in at every entry.
  WormVictim victim = WormVictim::Find();
  playerShip = victim.ship;
  targetTransform = SpaceShip::RandomEntry(victim.targets);
  // The random first delay spreads the overlap queries of worms that enter the state together.
  timer.Activate(engine::Random::Value() * checkDelay);
  randomTimer.Activate(0);
  arrayObstacles.clear();
  stateIndex = Approach;
  // The distances are squared once so the stages can compare squared lengths without a square
  // root.
  sqrDistUp = minDistUp * minDistUp;
  sqrDistDisable = disableDistance * disableDistance;
}

// The chosen target point comes first and the hull's own position second. With neither the result
// is zero, which adds no pull to the steering.
engine::Vector3 WormBehavior::ToTarget() const {
  engine::Transform* goal = targetTransform ? targetTransform.Get() : playerShip.Get();
  return goal ? goal->position() - Position() : engine::Vector3(0, 0, 0);
}

// Between checks the previous list stays in use for avoidance. Approach and CloseIn also use the
// result as a gate, so their transition tests run no more often than the check itself.
bool WormBehavior::CheckObstacles(uint32_t layers) {
  if (!timer.IsFinished()) return false;
  timer.Activate(checkDelay);
  arrayObstacles.clear();
  for (engine::Collider* collider : engine::Physics::OverlapSphere(Position(), checkRadius, layers))
    arrayObstacles.push_back(collider);
  return true;
}

void WormBehavior::Avoidance() {
  engine::Vector3 sum(0, 0, 0);
  engine::Transform* self = parts_.transform.Get();
  for (const auto& entry : arrayObstacles) {
    engine::Collider* collider = entry.Get();
    // The worm's own colliders share its root and would push it away from itself. References that
    // no longer resolve are skipped, since the list can be older than the current step.
    if (!collider || collider->transform()->root() == self->root()) continue;
    sum += Position() - collider->transform()->position();
  }
  // Obstacles on opposite sides can cancel out, and a sum that is nearly zero has no usable
  // direction to normalize.
  avoidance = engine::Vec3::SqrMagnitude(sum) > 1e-6f ? engine::Vec3::Normalized(sum) : engine::Vector3(0, 0, 0);
  result = avoidance * avoidMultiplier;
}

// One turn is kept for between half of attackTime and all of it, so with attackTime 1 a new one is
// drawn every 0.5 to 1 second. Bite and Flee both read the same rRotation.
void WormBehavior::RandomWobble() {
  if (!randomTimer.IsFinished()) return;
  rRotation = RandomTurn(randomAngle);
  randomTimer.Activate(engine::Random::Range(attackTime * 0.5f, attackTime));
}

// The length of the steering does not affect the speed: the body moves along its nose at maxSpeed,
// and steering only turns the nose. Each step covers a fraction of the remaining turn, 4 percent
// at a step of 0.02 seconds. Zero steering keeps the present heading, as there is no direction to
// look along.
void WormBehavior::Fly(const engine::Vector3& steering) {
  engine::Transform& body = *parts_.transform;
  const float step = engine::Time::fixedDeltaTime();
  if (engine::Vec3::SqrMagnitude(steering) > 0) {
    targetRotation = engine::Quat::LookRotation(steering, body.up());
    body.SetRotation(engine::Quat::Lerp(body.rotation(), targetRotation, 2 * step));
  }
  body.SetPosition(body.position() + body.forward() * maxSpeed * step);
}

// Applies the hull's position and rotation but not its scale, which mirrors how CloseIn stores the
// point. When CloseIn finds no hull it stores world values, so they are returned unchanged.
engine::Vector3 WormBehavior::LatchPoint() const {
  engine::Transform* hull = playerShip.Get();
  return hull ? hull->position() + hull->rotation() * localHit : localHit;
}

engine::Vector3 WormBehavior::LatchNormal() const {
  engine::Transform* hull = playerShip.Get();
  return hull ? hull->rotation() * localNormal : localNormal;
}

void WormBehavior::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  WormShip* worm = Active();
  if (!worm) return;
  (void)animator;
  const float step = engine::Time::fixedDeltaTime();
  engine::Transform& body = *parts_.transform;
  engine::Transform* hull = playerShip.Get();
  auto unit = [](const engine::Vector3& v) {
    return engine::Vec3::SqrMagnitude(v) > 0 ? engine::Vec3::Normalized(v) : engine::Vector3(0, 0, 0);
  };
  switch (stateIndex) {
    case Approach: {
      // The distance is compared only on steps where the check ran. A change of stage takes effect
      // on the next update, and the rest of this stage still runs now.
      if (CheckObstacles(checkLayers) && engine::Vec3::SqrMagnitude(ToTarget()) < sqrDistUp) stateIndex = Climb;
      Avoidance();
      if (randomTimer.IsFinished()) {
        randomTimer.Activate(engine::Random::Range(minRandomTime, maxRandomTime));
        // This heading is held until randomTimer runs out, so the worm weaves toward its target
        // instead of tracking it at each step.
        dir = RandomTurn(randomAngle) * unit(ToTarget());
      }
      // With the default multipliers, 5 for avoidance and 1 for the target, a nearby obstacle
      // outweighs the pull of the target.
      Fly(unit(avoidance * avoidMultiplier + unit(dir) * targetMultiplier));
      break;
    }
    case Climb: {
      CheckObstacles(checkLayers);
      dir = ToTarget();
      engine::Transform* goal = targetTransform ? targetTransform.Get() : hull;
      const engine::Vector3 goalUp = goal ? goal->up() : engine::Vector3(0, 1, 0);
      // Measured at the goal between its up axis and the line to the worm, so 0 is straight above
      // and 90 is level. With limits of 45 and 70, an angle of 30 steers down, 80 steers up and 60
      // moves on to CloseIn.
      upAngle = engine::Vec3::Angle(goalUp, -dir);
      Avoidance();
      engine::Vector3 steering = avoidance * avoidMultiplier;
      if (upAngle < minUpAngle) steering -= goalUp * targetMultiplier;
      else if (upAngle > maxUpAngle) steering += goalUp * targetMultiplier;
      else stateIndex = CloseIn;
      Fly(unit(steering + unit(dir) * targetMultiplier));
      break;
    }
    case CloseIn: {
      // The overlap check comes first so that the ray is tested only when the timer is out. It
      // also fills the obstacle list from attackLayers, which changes what the avoidance below
      // reacts to.
      if (CheckObstacles(attackLayers) && worm->CheckRaycast()) {
        stateIndex = Bite;
        // The latch point lies 4 units off the surface along the hit normal. It is stored in the
        // hull's frame so that the worm keeps its place when the hull moves or turns.
        const engine::Vector3 point = worm->HitPoint() + worm->HitNormal() * 4.0f;
        if (hull) {
          const engine::Quaternion back = engine::Quat::Inverse(hull->rotation());
          localHit = back * (point - hull->position());
          localNormal = back * -worm->HitNormal();
        } else {
          localHit = point;
          localNormal = -worm->HitNormal();
        }
        // Ending the timer first makes RandomWobble draw a new turn, so the bite does not begin
        // with an old one.
        randomTimer.Activate(0);
        RandomWobble();
        scaredTimer.Activate(scaredDelay);
      }
      Avoidance();
      Fly(unit(avoidance * avoidMultiplier + unit(ToTarget()) * targetMultiplier));
      break;
    }
    case Bite: {
      RandomWobble();
      dir = LatchPoint() - body.position();
      const float sqr = engine::Vec3::SqrMagnitude(dir);
      // The limit is squared: more than 8 units from the latch point the worm loses its hold,
      // stops shooting and climbs again.
      if (sqr > 64) {
        stateIndex = Climb;
        worm->IsShooting = false;
      } else {
        worm->IsShooting = true;
      }
      // Beyond one unit the pull has length 1. Nearer, its own length scales the speed, so at 0.5
      // units the worm moves at half of maxSpeed and settles without overshooting.
      if (sqr > 1) dir = engine::Vec3::Normalized(dir);
      targetRotation = engine::Quat::LookRotation(LatchNormal(), body.up()) * rRotation;
      body.SetRotation(engine::Quat::Lerp(body.rotation(), targetRotation, 2 * step));
      // The body moves along dir and not along its nose, so it can face the hull while sliding
      // toward the point.
      body.SetPosition(body.position() + dir * maxSpeed * step);
      if (scaredTimer.IsFinished()) worm->SetScared();
      break;
    }
    case Flee: {
      CheckObstacles(checkLayers);
      RandomWobble();
      Avoidance();
      engine::Vector3 steering = avoidance * avoidMultiplier;
      if (hull) {
        // Two pushes add up: one against the hull's forward direction, bent by the wobble, and one
        // straight away from the hull.
        steering -= (rRotation * hull->forward()) * targetMultiplier;
        steering -= unit(hull->position() - body.position()) * targetMultiplier;
      } else {
        steering += body.forward();
      }
      Fly(unit(steering));
      // Far enough away, the worm leaves without dying: no reward, no death effects.
      const engine::Vector3 from = hull ? hull->position() : engine::Vector3(0, 0, 0);
      if (engine::Vec3::SqrMagnitude(body.position() - from) > sqrDistDisable) {
        worm->gameObject()->SetActive(false);
        return;
      }
      break;
    }
    default:
      break;
  }
  // Placed after the switch so that being scared overrides whatever stage was chosen above. Flee
  // itself is excluded because it has no way back to another stage.
  if (worm->Scared && stateIndex != Flee) {
    stateIndex = Flee;
    worm->IsShooting = false;
  }
}

}  // namespace spacetd
