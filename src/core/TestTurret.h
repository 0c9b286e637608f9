// TestTurret: a developer aid that points a turret model's head and barrel at a target every
// frame, within the barrel's pitch limits, to check a model's pivots.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class TestTurret : public engine::Component {
  ENGINE_COMPONENT(TestTurret)
 public:
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Transform> slot;
  engine::Ref<engine::Transform> head;
  engine::Ref<engine::Transform> barrel;
  float vertAngle = 0;  ///< the last pitch, 0..360
  float maxUpAngle = 80;
  float maxDownAngle = 10;

  void Update() override;
};

}  // namespace spacetd
