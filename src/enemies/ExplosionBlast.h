// ExplosionBlast: the push (and optional damage) that a dying ship's blast gives the bodies around
// it. The radius and the force both grow with the blasting body's mass; damage falls off linearly
// from full at the centre to none at the radius. A body with several colliders in range is pushed
// (and hurt) once per collider.
#pragma once
#include <cstdint>

#include "core/EOwner.h"
#include "platform/math/Math.h"

namespace engine {
class Rigidbody;
}

namespace spacetd {

struct ExplosionBlast {
  engine::Vector3 center{0, 0, 0};
  float mass = 1;
  float radiusFactor = 0.08f;
  float powerFactor = 20;
  uint32_t layerMask = 256;
  /// Never pushed by its own blast.
  const engine::Rigidbody* ownBody = nullptr;
  /// Damage at the centre; 0 pushes only.
  float damage = 0;
  EOwner shipType = EOwner::Player;

  float Radius() const { return mass * radiusFactor; }
  float Force() const { return mass * powerFactor; }
  /// The damage a body at `distance` takes.
  float DamageAt(float distance) const;
  /// Pushes (and hurts) every body in range; returns how many colliders it reached.
  int Apply() const;
};

}  // namespace spacetd
