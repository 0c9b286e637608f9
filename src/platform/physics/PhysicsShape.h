// PhysicsShape: a collider's shape placed in the world (scale applied), with the exact ray
// and sphere tests the world's queries run on it.
#pragma once
#include "platform/math/Math.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

struct PhysicsShape {
  EShape shape = EShape::Sphere;
  int capsuleAxis = 1;                                       // 0 x, 1 y, 2 z
  Vector3 center{0.0f};                                      // world centre
  Vector3 axes[3] = {Vec3::Right, Vec3::Up, Vec3::Forward};  // the collider's local axes in the world
  Vector3 halfExtents{0.0f};                                 // box
  float radius = 0.0f;                                       // sphere, capsule
  float halfSegment = 0.0f;                                  // capsule: half the distance between the cap centres

  static PhysicsShape Place(const ColliderDesc& desc, const Vector3& position, const Quaternion& rotation,
                            const Vector3& lossyScale);

  Bounds GetBounds() const;
  /// Where a ray with a unit direction enters the shape, within maxDistance. False when it
  /// misses or starts inside.
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, float& distance,
               Vector3& normal) const;
  /// True when the sphere and the shape overlap or touch.
  bool TouchesSphere(const Vector3& sphereCenter, float sphereRadius) const;

  Vector3 CapsuleEndA() const { return center - axes[capsuleAxis] * halfSegment; }
  Vector3 CapsuleEndB() const { return center + axes[capsuleAxis] * halfSegment; }
};

}  // namespace engine
