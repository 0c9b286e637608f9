// The enabled colliders and bodies the physics step walks, in the order they were enabled.
#pragma once
#include <vector>

namespace engine {

class Collider;
class Rigidbody;

class PhysicsRegistry {
 public:
  static void Add(Collider* collider);
  static void Remove(Collider* collider);
  static void Add(Rigidbody* body);
  static void Remove(Rigidbody* body);
  static const std::vector<Collider*>& Colliders();
  static const std::vector<Rigidbody*>& Bodies();
};

}  // namespace engine
