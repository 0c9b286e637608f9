// SmartAvoider: flies the modular ship forward during a battle, bending its course away from
// obstacles inside a sensing sphere, turning at a rate shaped by a curve of the heading error, and
// coasting to a standstill in 2 s when the round is lost. It rests in warp and between rounds.
#pragma once
#include <functional>
#include <vector>

#include "campaign2/Campaign2Types.h"
#include "core/Timer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace spacetd {

class SmartAvoider : public engine::Component {
  ENGINE_COMPONENT(SmartAvoider)
 public:
  float speed = 10;
  float angularSpeed = 30;
  /// Turn-rate factor by the heading error in degrees.
  std::function<float(float)> rotationCurve = [](float angle) { return angle < 2 ? 0.3f : (angle > 30 ? 1.0f : 0.3f + 0.7f * angle / 30); };
  uint32_t layerMask = 1u << 8;
  float checkDelay = 0.2f;
  float distance = 100;
  float avoidFactor = 1.2f;
  std::vector<engine::Collider*> arrayObstacles;
  Timer checkTimer;
  engine::Vector3 avoidance{0, 0, 0};
  engine::Quaternion desiredRotation = engine::Quat::Identity;
  float locSpeed = 10, locAngular = 30;
  bool stopped = false;

  void CheckCollisions();
  engine::Vector3 CalcAvoidance();
  void Step(float dt);
  void OnEnd(EEndType endType);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;

 private:
  engine::Routine SmoothStop();
  engine::Ref<engine::Rigidbody> rb_;
  bool rotationSet_ = false;
};

}  // namespace spacetd
