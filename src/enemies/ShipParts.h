// ShipParts: what a behaviour state handler keeps of the ship it steers. Handlers live as long as
// the ship's animator, and pooled ships are reused at other levels and in other groups, so the
// parts count as stale again each time the ship is activated anew: the handler then caches them
// afresh, as at its very first entry.
#pragma once
#include "enemies/SpaceShip.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"

namespace spacetd {

/// A small random turn: pitch and yaw each within +-angle/2 (pitch drawn first).
inline engine::Quaternion RandomTilt(float angle) {
  float pitch = engine::Random::Range(-0.5f, 0.5f) * angle;
  float yaw = engine::Random::Range(-0.5f, 0.5f) * angle;
  return engine::Quat::Euler(pitch, yaw, 0);
}

/// A random turn-away: pitch from -up to +down and yaw within +-side (pitch drawn first).
inline engine::Quaternion RandomTurnAway(float maxUpAngle, float maxDownAngle, float maxSideAngle) {
  float pitch = engine::Random::Range(-maxUpAngle, maxDownAngle);
  float yaw = engine::Random::Range(-maxSideAngle, maxSideAngle);
  return engine::Quat::Euler(pitch, yaw, 0);
}

/// A goal distance `base` spread by +-spread/2, squared.
inline float RandomSqrDistance(float base, float spread) {
  float d = base + (engine::Random::Value() - 0.5f) * spread;
  return d * d;
}

template <class Ship = SpaceShip>
struct ShipParts {
  engine::Ref<engine::Transform> transform;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<Ship> ship;
  int life = 0;

  /// Nothing cached yet, the ship gone, or the ship activated again since it was cached.
  bool Stale() const { return !transform || !ship || ship->LifeCount() != life; }
  /// Caches the animator's ship; false when its object has no ship of that kind.
  bool Take(engine::Animator& animator) {
    engine::GameObject* object = animator.gameObject();
    ship = object->GetComponent<Ship>();
    transform = &object->transform();
    rb = object->GetComponent<engine::Rigidbody>();
    life = ship ? ship->LifeCount() : 0;
    return ship.Get() != nullptr;
  }
  /// A push: an acceleration of the rigid body, whatever its mass.
  void Push(const engine::Vector3& acceleration) const {
    if (engine::Rigidbody* body = rb.Get()) body->AddForce(acceleration, engine::EForceMode::Acceleration);
  }
  void TurnToward(const engine::Quaternion& wanted, float rate) const { SpaceShip::TurnToward(*transform, wanted, rate); }
  /// Moves the ship itself at `velocity` for one fixed step. A kinematic body keeps that motion
  /// as its velocity (it does not integrate it), so turrets can lead the ship.
  void Fly(const engine::Vector3& velocity) const {
    transform->SetPosition(transform->position() + velocity * engine::Time::fixedDeltaTime());
    if (engine::Rigidbody* body = rb.Get(); body && body->isKinematic) body->velocity = velocity;
  }
};

}  // namespace spacetd
