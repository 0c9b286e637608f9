// PhysicsShape: placement under scale and the exact ray and sphere tests.
#include "platform/physics/PhysicsShape.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace engine {
namespace {

// Turns a collider description and pose into world-space geometry, then answers bounds, ray and
// sphere questions about it. Place folds the scale into radius, halfExtents and halfSegment once,
// so the later tests read only the placed fields. Those tests use dot products directly as
// distances, which holds because the axes are orthonormal and the ray direction is unit length.
// PhysicsWorld places a shape again when its pose or description changes, and runs these tests on
// the candidates its coarser walk leaves.
float MaxComponent(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }

Quaternion SafeNormalize(const Quaternion& q) {
  const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // The negated comparison also catches NaN, which would fail a plain "too small" test and spread
  // into the axes.
  if (!(lengthSquared > 1e-12f)) return Quat::Identity;
  const float inverse = 1.0f / std::sqrt(lengthSquared);
  return Quaternion(q.w * inverse, q.x * inverse, q.y * inverse, q.z * inverse);
}

// Entry into a sphere, for an origin outside it. Measuring the miss distance from the line
// (rather than the textbook discriminant) keeps precision for far origins.
bool RaySphere(const Vector3& origin, const Vector3& direction, const Vector3& center, float radius, float maxDistance,
               float& distance) {
  const Vector3 offset = origin - center;
  const float along = Vec3::Dot(offset, direction);
  if (along > 0.0f) return false;  // outside and moving away
  const Vector3 closest = offset - direction * along;
  // Square of half the chord the line cuts. From 5 units away, aimed at the centre of a radius 1
  // sphere: along is -5, inside is 1, and the entry is 5 - 1 = 4.
  const float inside = radius * radius - Vec3::Dot(closest, closest);
  if (inside < 0.0f) return false;
  // For an origin on the surface, rounding can put the entry slightly behind it; the clamp makes
  // that a hit at 0.
  const float t = std::max(0.0f, -along - std::sqrt(inside));
  if (t > maxDistance) return false;
  distance = t;
  return true;
}

}  // namespace

PhysicsShape PhysicsShape::Place(const ColliderDesc& desc, const Vector3& position, const Quaternion& rotation,
                                 const Vector3& lossyScale) {
  PhysicsShape placed;
  placed.shape = desc.shape;
  placed.capsuleAxis = desc.direction;
  const Quaternion q = SafeNormalize(rotation);
  const glm::mat3 basis = glm::mat3_cast(q);
  for (int i = 0; i < 3; ++i) placed.axes[i] = basis[i];
  // The offset keeps the sign of the scale, so a mirrored collider moves its centre to the other
  // side, while the sizes below use absolute scale.
  placed.center = position + q * (desc.center * lossyScale);

  const Vector3 scale = glm::abs(lossyScale);
  switch (desc.shape) {
    case EShape::Sphere:
      // A sphere stays a sphere under uneven scale, so it takes the largest component.
      placed.radius = std::fabs(desc.radius) * MaxComponent(scale);
      break;
    case EShape::Box:
      placed.halfExtents = glm::abs(desc.size) * scale * 0.5f;
      break;
    case EShape::Capsule: {
      const int axis = desc.direction;
      // Indexing needs an axis of 0 to 2, which PhysicsWorld checks for capsules before placing.
      placed.radius = std::fabs(desc.radius) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float height = std::fabs(desc.height) * scale[axis];
      // Height includes both caps: height 2 and radius 0.5 leave a half segment of 0.5. When the
      // caps use up the whole height this is 0 and the capsule acts as a sphere.
      placed.halfSegment = std::max(0.0f, height * 0.5f - placed.radius);
      break;
    }
  }
  return placed;
}

Bounds PhysicsShape::GetBounds() const {
  switch (shape) {
    case EShape::Sphere:
      return {center, Vector3(radius)};
    case EShape::Box: {
      Vector3 extents(0.0f);
      // Each local axis adds its absolute reach along the world axes. A unit half-extent square
      // turned 45 degrees reaches 0.707 + 0.707 = 1.414.
      for (int i = 0; i < 3; ++i) extents += glm::abs(axes[i]) * halfExtents[i];
      return {center, extents};
    }
    case EShape::Capsule:
      return {center, glm::abs(axes[capsuleAxis]) * halfSegment + Vector3(radius)};
  }
  return {center, Vector3(0.0f)};
}

bool PhysicsShape::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, float& distance,
                           Vector3& normal) const {
  switch (shape) {
    case EShape::Sphere: {
      const Vector3 offset = origin - center;
      // Strictly less, so an origin exactly on the surface may still hit at distance 0.
      if (Vec3::Dot(offset, offset) < radius * radius) return false;
      if (!RaySphere(origin, direction, center, radius, maxDistance, distance)) return false;
      const Vector3 out = origin + direction * distance - center;
      normal = radius > 0.0f ? out / radius : -direction;
      return true;
    }
    case EShape::Box: {
      // Slabs in the box's own frame.
      const Vector3 offset = origin - center;
      float enter = 0.0f;
      float exit = maxDistance;
      int enterAxis = -1;
      bool inside = true;
      for (int i = 0; i < 3; ++i) {
        const float o = Vec3::Dot(offset, axes[i]);
        const float d = Vec3::Dot(direction, axes[i]);
        const float h = halfExtents[i];
        if (std::fabs(o) >= h) inside = false;
        // A parallel ray never crosses this slab's planes, and dividing could give 0/0 for an
        // origin on a face.
        if (d == 0.0f) {
          if (std::fabs(o) > h) return false;
          continue;
        }
        float near = (-h - o) / d;
        float far = (h - o) / d;
        if (near > far) std::swap(near, far);
        // Equality lets an origin on a face, heading inwards, record its axis at distance 0. The
        // latest entry wins, since the ray is in the box only once it is within all three slabs.
        if (near >= enter) {
          enter = near;
          enterAxis = i;
        }
        exit = std::min(exit, far);
        if (enter > exit) return false;
      }
      // No recorded axis means no slab is entered at or ahead of the origin, so there is no face
      // to report.
      if (inside || enterAxis < 0) return false;
      distance = enter;
      const float side = Vec3::Dot(direction, axes[enterAxis]) > 0.0f ? -1.0f : 1.0f;
      normal = axes[enterAxis] * side;
      return true;
    }
    case EShape::Capsule: {
      const Vector3 axis = axes[capsuleAxis];
      const Vector3 offset = origin - center;
      const float originAlong = Vec3::Dot(offset, axis);
      const Vector3 originRadial = offset - axis * std::clamp(originAlong, -halfSegment, halfSegment);
      if (Vec3::Dot(originRadial, originRadial) < radius * radius) return false;

      // From outside, the entry into the capsule is the earliest entry into one of its parts:
      // the two cap spheres and the side of the cylinder between them.
      float best = maxDistance;
      bool found = false;
      for (const Vector3& cap : {CapsuleEndA(), CapsuleEndB()}) {
        float t = 0.0f;
        // Passing best as the limit keeps a farther second cap from replacing a nearer first one.
        if (RaySphere(origin, direction, cap, radius, best, t)) {
          best = t;
          found = true;
        }
      }
      const float directionAlong = Vec3::Dot(direction, axis);
      const Vector3 radialDirection = direction - axis * directionAlong;
      const Vector3 radialOffset = offset - axis * originAlong;
      const float a = Vec3::Dot(radialDirection, radialDirection);
      // A ray almost parallel to the axis can only enter through a cap, and dividing by a tiny a
      // would be unstable.
      if (halfSegment > 0.0f && a > 1e-12f) {
        const float b = Vec3::Dot(radialOffset, radialDirection);
        const float c = Vec3::Dot(radialOffset, radialOffset) - radius * radius;
        const float discriminant = b * b - a * c;
        if (discriminant >= 0.0f) {
          const float side = (-b - std::sqrt(discriminant)) / a;
          const float along = originAlong + side * directionAlong;
          // The quadratic describes an endless cylinder, so a root counts only between the cap
          // centres; past them the caps decide.
          if (side >= 0.0f && side <= best && std::fabs(along) <= halfSegment) {
            best = side;
            found = true;
          }
        }
      }
      if (!found) return false;
      distance = best;
      const Vector3 hit = origin + direction * best - center;
      const Vector3 out = hit - axis * std::clamp(Vec3::Dot(hit, axis), -halfSegment, halfSegment);
      const float length = Vec3::Magnitude(out);
      // With zero radius the hit can lie on the segment itself, leaving no outward direction, so
      // the normal faces back along the ray.
      normal = length > 0.0f ? out / length : -direction;
      return true;
    }
  }
  return false;
}

bool PhysicsShape::TouchesSphere(const Vector3& sphereCenter, float sphereRadius) const {
  const Vector3 offset = sphereCenter - center;
  switch (shape) {
    case EShape::Sphere: {
      const float reach = radius + sphereRadius;
      return Vec3::Dot(offset, offset) <= reach * reach;
    }
    case EShape::Box: {
      float distanceSquared = 0.0f;
      for (int i = 0; i < 3; ++i) {
        const float o = std::fabs(Vec3::Dot(offset, axes[i]));
        // Only the excess beyond each face counts, so a centre inside gives 0. Excesses of 3 and 4
        // give 25, which a radius of 5 just touches.
        if (o > halfExtents[i]) distanceSquared += (o - halfExtents[i]) * (o - halfExtents[i]);
      }
      return distanceSquared <= sphereRadius * sphereRadius;
    }
    case EShape::Capsule: {
      const Vector3 axis = axes[capsuleAxis];
      // Measuring from the nearest point of the segment reduces the capsule to a sphere test.
      const Vector3 radial = offset - axis * std::clamp(Vec3::Dot(offset, axis), -halfSegment, halfSegment);
      const float reach = radius + sphereRadius;
      return Vec3::Dot(radial, radial) <= reach * reach;
    }
  }
  return false;
}

}  // namespace engine
