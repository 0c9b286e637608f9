// FlockShip: an enemy ship that belongs to a flock group, joining it when activated and leaving
// it when deactivated. It also gathers pushes from outside that steering may consume.
#pragma once
#include "enemies/SpaceShip.h"

namespace spacetd {

class FlockShip : public SpaceShip {
  ENGINE_COMPONENT(FlockShip)
 public:
  /// Accumulated external push.
  engine::Vector3 Force{0, 0, 0};
  /// Cleared on each activation.
  bool Scared = false;

  void AddForce(const engine::Vector3& push) { Force += push; }
  void ClearForce() { Force = engine::Vector3(0, 0, 0); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace spacetd
