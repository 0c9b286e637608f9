// ShootAnimation2: pairs of flaps on a turret model that swing open and shut on every shot, one
// pair after the other, the angle following a designer curve over the animation's time.
#pragma once
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/math/AnimationCurve.h"

namespace spacetd {

class ZWeapon;

class ShootAnimation2 : public engine::Component {
  ENGINE_COMPONENT(ShootAnimation2)
 public:
  engine::AnimationCurve curveAngle = engine::AnimationCurve({{0, 0}, {0.5f, 60}, {1, 0}});
  float animationTime = 1;
  float delay = 0.2f;
  std::vector<engine::Ref<engine::Transform>> leftParts;
  std::vector<engine::Ref<engine::Transform>> rightParts;
  engine::Quaternion leftRotation = engine::Quat::Identity;
  engine::Quaternion rightRotation = engine::Quat::Identity;
  engine::Ref<ZWeapon> weapon;
  float angle = 0;

  /// Pair i at progress p: the left flap turned by the curve's angle about its up axis, the right one the other way.
  void SetPose(size_t i, float p);

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Swing(size_t i);
  engine::Subscription subscription_ = 0;
};

}  // namespace spacetd
