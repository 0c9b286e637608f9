// Physics: scene queries over the colliders, and the fixed-step pass that moves bodies and
// reports contacts and triggers to components.
#pragma once
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

enum class QueryTriggerInteraction { Collide, Ignore };

struct RaycastResult {
  Collider* collider = nullptr;
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0;
  GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
  Transform* transform() const { return collider ? collider->transform() : nullptr; }
  /// The root of the struck object's hierarchy.
  Transform* root() const { return collider ? collider->transform()->root() : nullptr; }
  Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

struct ContactPoint {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};  ///< points towards the receiver
  float separation = 0;
};

/// What a component's OnCollision... receives: the other side of the contact.
struct Collision {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Vector3 relativeVelocity{0, 0, 0};
  ContactPoint contact;
};

struct RaycastQuery {
  Vector3 origin{0, 0, 0};
  Vector3 direction{0, 0, 1};
  float maxDistance = 0;
  uint32_t layerMask = 0xFFFFFFFFu;
};

class Physics {
 public:
  static constexpr uint32_t AllLayers = 0xFFFFFFFFu;
  static constexpr uint32_t DefaultRaycastLayers = ~(1u << 2);  ///< every layer but 2, "Ignore Raycast"

  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastResult& hit,
                      float maxDistance = 1e30f, uint32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  static bool Raycast(const Ray& ray, RaycastResult& hit, float maxDistance = 1e30f,
                      uint32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
  }
  static std::vector<RaycastResult> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                               uint32_t layerMask = DefaultRaycastLayers,
                                               QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  /// Every collider touching the sphere, in collider order.
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask = AllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  static bool CheckSphere(const Vector3& center, float radius, uint32_t layerMask = AllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  /// Many rays at once: results[i] answers queries[i] (the batched form of Raycast).
  static void RaycastBatch(const std::vector<RaycastQuery>& queries, std::vector<RaycastResult>& results);

  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  static Vector3 gravity;

  /// Pushes every collider's pose to the collision world now (the fixed step does it too).
  static void SyncTransforms();
  /// One physics pass: sync, integrate bodies, contacts and their callbacks.
  static void Step(float dt);

  static PhysicsWorld& World();
  static void Install();
};

}  // namespace engine
