// ZazuRotation: the turning core of a cube. After a random pause it turns by a quarter turn about
// a random axis over `rotationTime` seconds, then pauses again. The cubes' behaviour states
// switch it off while they turn the core themselves.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class ZazuRotation : public engine::Component {
  ENGINE_COMPONENT(ZazuRotation)
 public:
  float rotationTime = 1;  ///< seconds per quarter turn
  float minRotDelay = 2, maxRotDelay = 4;

  engine::Quaternion nextRotation = engine::Quat::Identity;
  engine::Quaternion oldRotation = engine::Quat::Identity;
  float waitTime = 0;
  float rotationSpeed = 1;
  float curFactor = 0;

  const engine::Quaternion& NextRotation() const { return nextRotation; }
  float RotationFactor() const { return curFactor; }

  /// A quarter turn, either way, about x, y or z chosen at random.
  static engine::Quaternion RandomQuarterTurn();

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;
};

}  // namespace spacetd
