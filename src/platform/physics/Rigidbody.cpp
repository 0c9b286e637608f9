// Rigidbody integration.
#include "platform/physics/Rigidbody.h"

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsRegistry.h"

namespace engine {

// Turns pushes into motion, one fixed step at a time. Force and Acceleration pushes wait in
// accumulators until Integrate applies them over dt and clears them, while Impulse and
// VelocityChange alter the velocities at once. Integrate then moves the transform by the updated
// velocities. A kinematic body instead takes its pending move and rotate targets there and drops
// the accumulated pushes.
void Rigidbody::OnEnable() {
  Physics::Install();
  PhysicsRegistry::Add(this);
}

void Rigidbody::OnDisable() {
  PhysicsRegistry::Remove(this);
  // Pending pushes and targets must not act after a later enable; both velocities are kept.
  forceAccumulator_ = accelAccumulator_ = torqueAccumulator_ = Vector3(0, 0, 0);
  hasMoveTarget_ = hasRotateTarget_ = false;
}

void Rigidbody::MovePosition(const Vector3& target) {
  if (!isKinematic) {
    SetPosition(target);
    return;
  }
  hasMoveTarget_ = true;
  moveTarget_ = target;
}

void Rigidbody::MoveRotation(const Quaternion& target) {
  if (!isKinematic) {
    SetRotation(target);
    return;
  }
  hasRotateTarget_ = true;
  rotateTarget_ = target;
}

void Rigidbody::AddForce(const Vector3& force, EForceMode mode) {
  // Zero or negative mass gives 0, so Force and Impulse do nothing while the other modes still
  // work.
  float inverseMass = mass > 0 ? 1.0f / mass : 0.0f;
  switch (mode) {
    case EForceMode::Force: forceAccumulator_ += force; break;
    case EForceMode::Acceleration: accelAccumulator_ += force; break;
    case EForceMode::Impulse: velocity += force * inverseMass; break;
    case EForceMode::VelocityChange: velocity += force; break;
  }
}

void Rigidbody::AddRelativeForce(const Vector3& force, EForceMode mode) {
  AddForce(transform()->TransformDirection(force), mode);
}

void Rigidbody::AddTorque(const Vector3& torque, EForceMode mode) {
  float inverseMass = mass > 0 ? 1.0f / mass : 0.0f;
  switch (mode) {
    // Divided by mass here, not in Integrate as linear force is, so changing mass before the step
    // leaves torque already added as it was.
    case EForceMode::Force: torqueAccumulator_ += torque * inverseMass; break;
    case EForceMode::Acceleration: torqueAccumulator_ += torque; break;
    case EForceMode::Impulse: angularVelocity += torque * inverseMass; break;
    case EForceMode::VelocityChange: angularVelocity += torque; break;
  }
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& point, EForceMode mode) {
  AddForce(force, mode);
  AddTorque(glm::cross(point - position(), force), mode);
}

void Rigidbody::AddExplosionForce(float force, const Vector3& center, float radius, float upwardsModifier,
                                  EForceMode mode) {
  Vector3 origin = center - Vector3(0, upwardsModifier, 0);
  Vector3 away = position() - origin;
  float distance = glm::length(away);
  if (radius > 0 && distance > radius) return;
  // With radius 10 and distance 4, a force of 100 pushes with 60. Without a positive radius there
  // is no falloff.
  float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
  Vector3 direction = distance > 1e-6f ? away / distance : Vector3(0, 0, 0);
  AddForce(direction * (force * falloff), mode);
}

void Rigidbody::Integrate(float dt, const Vector3& gravity) {
  if (isKinematic) {
    if (hasMoveTarget_) SetPosition(moveTarget_);
    if (hasRotateTarget_) SetRotation(rotateTarget_);
    hasMoveTarget_ = hasRotateTarget_ = false;
    forceAccumulator_ = accelAccumulator_ = torqueAccumulator_ = Vector3(0, 0, 0);
    return;
  }
  float inverseMass = mass > 0 ? 1.0f / mass : 0.0f;
  Vector3 acceleration = forceAccumulator_ * inverseMass + accelAccumulator_ + (useGravity ? gravity : Vector3(0, 0, 0));
  velocity += acceleration * dt;
  // For non-negative drag this factor stays within 0..1, so drag cannot reverse the motion: drag
  // 100 at dt 0.02 gives 1/3, where 1 - drag * dt would give -1.
  velocity *= 1.0f / (1.0f + drag * dt);
  angularVelocity += torqueAccumulator_ * dt;
  angularVelocity *= 1.0f / (1.0f + angularDrag * dt);
  float spin = glm::length(angularVelocity);
  if (spin > maxAngularVelocity && spin > 0) {
    angularVelocity *= maxAngularVelocity / spin;
    // Keeps spin equal to the vector's new length, so the axis below stays unit length.
    spin = maxAngularVelocity;
  }
  forceAccumulator_ = accelAccumulator_ = torqueAccumulator_ = Vector3(0, 0, 0);

  Transform& t = *transform();
  t.SetPosition(t.position() + velocity * dt);
  // The step multiplies from the left because angularVelocity is in world axes.
  if (spin > 1e-9f) t.SetRotation(glm::angleAxis(spin * dt, angularVelocity / spin) * t.rotation());
}

}  // namespace engine
