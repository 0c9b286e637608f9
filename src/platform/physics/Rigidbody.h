// Rigidbody: moves its object by velocity, forces and pushes each fixed step, with drag.
// There is no gravity unless a body asks for it (the game is in space).
#pragma once
#include "platform/engine/GameObject.h"

namespace engine {

enum class EForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
  ENGINE_COMPONENT(Rigidbody)
 public:
  Vector3 velocity{0, 0, 0};
  Vector3 angularVelocity{0, 0, 0};  ///< radians per second, world axes
  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  bool isKinematic = false;
  bool useGravity = false;
  bool detectCollisions = true;
  /// Angular speed limit, radians per second.
  float maxAngularVelocity = 7;

  Vector3 position() const { return transform()->position(); }
  Quaternion rotation() const { return transform()->rotation(); }
  void SetPosition(const Vector3& value) { transform()->SetPosition(value); }
  void SetRotation(const Quaternion& value) { transform()->SetRotation(value); }
  /// Kinematic bodies go there at the next physics step; others are placed at once.
  void MovePosition(const Vector3& target);
  void MoveRotation(const Quaternion& target);

  void AddForce(const Vector3& force, EForceMode mode = EForceMode::Force);
  void AddRelativeForce(const Vector3& force, EForceMode mode = EForceMode::Force);
  void AddTorque(const Vector3& torque, EForceMode mode = EForceMode::Force);
  /// A push away from `position` that falls off linearly to zero at `radius` (nothing beyond it);
  /// `upwardsModifier` lifts the apparent centre below the body, as commonly done; 0 adds no lift.
  void AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0,
                         EForceMode mode = EForceMode::Force);
  /// A force at a world point: it also turns the body.
  void AddForceAtPosition(const Vector3& force, const Vector3& point, EForceMode mode = EForceMode::Force);

  /// One integration step of `dt` seconds; the physics step runs it for every awake body.
  void Integrate(float dt, const Vector3& gravity);

  void OnEnable() override;
  void OnDisable() override;

 private:
  Vector3 forceAccumulator_{0, 0, 0};     // mass-dependent, applied as a / m
  Vector3 accelAccumulator_{0, 0, 0};     // mass-independent
  Vector3 torqueAccumulator_{0, 0, 0};
  bool hasMoveTarget_ = false;
  Vector3 moveTarget_{0, 0, 0};
  bool hasRotateTarget_ = false;
  Quaternion rotateTarget_{1, 0, 0, 0};
};

}  // namespace engine
