// FlockBehaviour.
#include "enemies/FlockBehaviour.h"

#include "enemies/BotWeapon.h"
#include "enemies/FlockGroup.h"
#include "enemies/FlockProfile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefetch.h"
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
  hints_[0] = parts_.transform.Get();
  hints_[1] = own;
  hints_[2] = &own->listWeapons();
  hints_[3] = &own->target;
  hints_[4] = Group.get();
}

using engine::PrefetchLines;

void FlockBehaviour::PrefetchUpdate(int stage) const {
  if (stage == 0) {
    // The handler's first lines are here: the rest of what a step reads of it, and what the hints
    // there point at.
    PrefetchLines(this, static_cast<size_t>(reinterpret_cast<const char*>(&move + 1) - reinterpret_cast<const char*>(this)));
    if (hints_[0]) PrefetchLines(hints_[0], sizeof(engine::Transform));
    for (int i = 1; i < 4; ++i) __builtin_prefetch(hints_[i]);
    if (hints_[4]) PrefetchLines(hints_[4], sizeof(FlockGroup));
    return;
  }
  if (stage >= 2) {
    // The ship's weapons, whose readiness the update asks: their registry lines and objects, then
    // their transforms.
    if (const FlockShip* own = parts_.ship.Get())
      for (const auto& entry : own->listWeapons())
        if (const engine::Object* found = engine::ObjectRegistry::Resolve(entry.GetId())) {
          auto* weapon = static_cast<const BotWeapon*>(static_cast<const engine::Component*>(found));
          if (stage == 2) {
            // The lines a readiness check reads: the flags, the timer, the aim.
            __builtin_prefetch(weapon);
            __builtin_prefetch(&weapon->timerFire);
            __builtin_prefetch(&weapon->targetAngleToShoot);
            __builtin_prefetch(&weapon->dist());
          } else {
            PrefetchLines(weapon->transform(), sizeof(engine::Transform));
          }
        }
    return;
  }
  // The rest of the handler has arrived too. Looking the parts up now brings in the registry's
  // lines for them (the group's members are mostly the ships stepped around this one, so their
  // look-ups then find those lines too); what the parts lead to is asked for as well.
  __builtin_prefetch(parts_.transform.Get());
  if (const FlockShip* own = parts_.ship.Get()) __builtin_prefetch(own->listWeapons().data());
  if (const engine::Rigidbody* rb = parts_.rb.Get()) PrefetchLines(rb, sizeof(engine::Rigidbody));
  if (const FlockGroup* group = Group.get()) __builtin_prefetch(group->BoidsList().data());
  __builtin_prefetch(listBoids_.data());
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
  group->GetNearBoids(&body, listBoids_, boidDepth, place_);
  engine::Vector3 velocity = behaviour ? behaviour->CalcMove(body, listBoids_, *this) * driveFactor : engine::Vector3(0, 0, 0);
  if (engine::Vec3::SqrMagnitude(velocity) > sqrMaxSpeed) velocity = engine::Vec3::Normalized(velocity) * maxSpeed;
  move = velocity;
  Move(velocity);
  own->CheckAndShoot();
}

}  // namespace spacetd
