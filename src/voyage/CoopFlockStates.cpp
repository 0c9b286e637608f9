// StateSimpleFlock, StateSoftFlock, StateSwarmFlock, FlockSidePlayer.
#include "voyage/CoopFlockStates.h"

#include "enemies/BotWeapon.h"
#include "enemies/FlockGroup.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/storage/JsonReader.h"
#include "voyage/PlayerShip.h"

namespace spacetd {

namespace {
// Steers enemy ships around the shared player ship, one physics step per state update. Init caches
// the ship's weapon and the transform that supplies the up axis; each update then asks the flock
// profile for a wanted move, and TurnAndMove bends the ship's heading toward it and flies on. The
// states differ in which neighbours they pass to the profile, how the move sets the speed, and
// whether they fire. The side-point profile picks its offset in Initialize and stores it on the
// behaviour, so that must run before its CalcMove.
engine::Transform* SharedTransform() {
  PlayerShip* ship = PlayerShip::Instance();
  return ship ? ship->transform() : nullptr;
}
}  // namespace

// [SECTION] The common turn and move

void CoopFlockBase::Load(const engine::JsonReader& reader) {
  FlockBehaviour::Load(reader);
  // The current value is the fallback, so a missing key keeps what the state's constructor chose,
  // such as 3 for the soft flock.
  agentSmoothTime = reader.Float("agentSmoothTime", agentSmoothTime);
  useUpFromPlayer = reader.Bool("useUpFromPlayer", useUpFromPlayer);
}

void CoopFlockBase::Init(engine::Animator& animator) {
  FlockBehaviour::Init(animator);
  FlockShip* own = ship();
  weapon = own ? own->GetFirstWeapon() : nullptr;
  engine::Transform* shared = SharedTransform();
  // Chosen once here: if the shared ship does not exist yet, the ship's own up axis is used until
  // the next Init.
  player = useUpFromPlayer && shared ? shared : (own ? own->transform() : nullptr);
}

engine::Vector3 CoopFlockBase::Up() const {
  engine::Transform* reference = player.Get();
  return reference ? reference->up() : engine::Vec3::Up;
}

// Moves along the heading reached after the turn, not along `wanted`, so a ship flies an arc
// instead of sliding sideways. Only the direction of `wanted` and how fast it pulls the heading
// round matter here; the length of the step is `distance`.
void CoopFlockBase::TurnAndMove(const engine::Vector3& wanted, float distance) {
  FlockShip* own = ship();
  if (!own) return;
  engine::Transform& body = *own->transform();
  float dt = engine::Time::fixedDeltaTime();
  // `curVelocity` carries the damping from step to step, and the huge limit leaves the rate of
  // change uncapped.
  engine::Vector3 forward =
      engine::Vec3::SmoothDamp(body.forward(), wanted, curVelocity, agentSmoothTime, 1e9f, dt);
  // A vector this short gives no usable direction, so the old rotation is kept.
  if (engine::Vec3::SqrMagnitude(forward) > 1e-8f) body.SetRotation(engine::Quat::LookRotation(forward, Up()));
  body.SetPosition(body.position() + body.forward() * distance);
}

// [SECTION] Simple

void StateSimpleFlock::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  FlockShip* own = ship();
  FlockGroup* group = Group.get();
  if (!own || !group) return;
  engine::Transform& body = *own->transform();
  group->GetNearBoids(&body, listBoids_, boidDepth);
  engine::Vector3 wanted = behaviour ? behaviour->CalcMove(body, listBoids_, *this) * driveFactor : engine::Vector3(0, 0, 0);
  // Reduced to a direction, since this state always flies at `maxSpeed`; the check avoids
  // normalizing a zero move.
  if (engine::Vec3::SqrMagnitude(wanted) > 0) wanted = engine::Vec3::Normalized(wanted);
  move = wanted;
  TurnAndMove(wanted, maxSpeed * engine::Time::fixedDeltaTime());
  BotWeapon* gun = weapon.Get();
  engine::Transform* aim = own->target.Get();
  own->IsShooting = gun && aim && gun->TargetInAngle(aim->position());
  if (own->IsShooting) gun->ReloadAndShoot();
}

// [SECTION] Soft

float StateSoftFlock::SpeedFor(float sqrMove, float maxSpeed) {
  // The ratio is of squares, so speed falls faster than distance: at `maxSpeed` 20, a move of
  // length 10 gives 100 / 400 * 20 = 5, not 10. The check below also keeps a zero `maxSpeed` from
  // dividing by zero.
  float sqrMax = maxSpeed * maxSpeed;
  if (sqrMove > sqrMax || sqrMax <= 0) return maxSpeed;
  return sqrMove / sqrMax * maxSpeed;
}

void StateSoftFlock::Init(engine::Animator& animator) {
  CoopFlockBase::Init(animator);
  FlockShip* own = ship();
  sqrAttackDist = own ? own->attackDistance * own->attackDistance : 0;
}

void StateSoftFlock::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) {
  FlockBehaviour::OnStateEnter(animator, state);
  // Runs on each entry, so the profile can choose a fresh goal every time the state starts.
  if (FlockShip* own = ship())
    if (behaviour) behaviour->Initialize(*own->transform(), *this);
  FloatSide = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
}

void StateSoftFlock::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  FlockShip* own = ship();
  FlockGroup* group = Group.get();
  if (!own) return;
  engine::Transform& body = *own->transform();
  // Takes the whole group rather than the nearest members; without a group the list stays empty
  // and the ship still steers.
  listBoids_.clear();
  if (group)
    for (const auto& member : group->BoidsList())
      if (engine::Transform* t = member.Get()) listBoids_.push_back(t);
  engine::Vector3 wanted = behaviour ? behaviour->CalcMove(body, listBoids_, *this) * driveFactor : engine::Vector3(0, 0, 0);
  // Measured after `driveFactor`, so that factor changes the speed here as well as the pull on the
  // heading.
  sqrM = engine::Vec3::SqrMagnitude(wanted);
  speedPower = SpeedFor(sqrM, maxSpeed);
  move = wanted;
  TurnAndMove(wanted, speedPower * engine::Time::fixedDeltaTime());
  own->IsShooting = false;
}

// [SECTION] Swarm

void StateSwarmFlock::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  FlockShip* own = ship();
  FlockGroup* group = Group.get();
  if (!own) return;
  engine::Transform& body = *own->transform();
  // The head, or a ship without a group, does not flock: it sets the animator flag for its next
  // action and flies straight on for this step.
  if (!group || group->head.Get() == &body) {
    animator.SetBool(group && !group->lastAction.empty() ? group->lastAction : onDefaultAction, true);
    // Hands the head's target to the group, which is where the followers read their aim below.
    if (group) group->target = own->target;
    own->IsShooting = false;
    body.SetPosition(body.position() + body.forward() * (maxSpeed * engine::Time::fixedDeltaTime()));
    return;
  }
  group->GetNearBoids(&body, listBoids_, boidDepth);
  engine::Vector3 wanted = behaviour ? behaviour->CalcMove(body, listBoids_, *this) * driveFactor : engine::Vector3(0, 0, 0);
  // Caps only the pull on the heading; the ship still covers the full `maxSpeed` step below.
  if (engine::Vec3::SqrMagnitude(wanted) > sqrMaxSpeed) wanted = engine::Vec3::Normalized(wanted) * maxSpeed;
  move = wanted;
  TurnAndMove(wanted, maxSpeed * engine::Time::fixedDeltaTime());
  BotWeapon* gun = weapon.Get();
  engine::Transform* aim = group->target.Get();
  own->IsShooting = gun && aim && gun->TargetInAngle(aim->position());
  if (own->IsShooting) gun->ReloadAndShoot();
}

// [SECTION] The point beside the ship

void FlockSidePlayer::Initialize(engine::Transform&, FlockBehaviour& flockBehaviour) {
  randValue = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
  float w = engine::Random::Range(0.0f, randomWidth);
  float h = engine::Random::Range(randomDownHeight, randomUpHeight);
  float l = engine::Random::Range(0.0f, randomLength);
  // Kept on the behaviour, not in the profile, so ships sharing one profile can hold different
  // points. With the defaults, x is 60 to 80 to either side, y is -10 to 30 and z is 0 to 60.
  flockBehaviour.VectorSidePoint = engine::Vector3(randValue * (sideDistance + w), h, forwardDistance - l);
}

engine::Vector3 FlockSidePlayer::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>&,
                                          FlockBehaviour& flockBehaviour) {
  engine::Transform* shared = SharedTransform();
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!shared || !(powerDistance > 0)) return engine::Vector3(0, 0, 0);
  engine::Vector3 target = shared->position() + shared->rotation() * flockBehaviour.VectorSidePoint;
  // The pull grows with distance: at `powerDistance` 60, a ship 120 away gets a move of length 2
  // and one 30 away gets 0.5.
  return (target - agent.position()) / powerDistance;
}

void FlockSidePlayer::Load(const engine::JsonReader& reader) {
  sideDistance = reader.Float("sideDistance", sideDistance);
  forwardDistance = reader.Float("forwardDistance", forwardDistance);
  powerDistance = reader.Float("powerDistance", powerDistance);
  randomLength = reader.Float("randomLength", randomLength);
  randomDownHeight = reader.Float("randomDownHeight", randomDownHeight);
  randomUpHeight = reader.Float("randomUpHeight", randomUpHeight);
  randomWidth = reader.Float("randomWidth", randomWidth);
}

}  // namespace spacetd
