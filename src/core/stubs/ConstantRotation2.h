// ConstantRotation2: stand-in for the front end's spinner until the scene utilities land. While
// enabled it turns its object every physics step by rotationSpeed degrees a second about
// localRotationAxis, in local space.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace spacetd {

class ConstantRotation2 : public engine::Component {
  ENGINE_COMPONENT(ConstantRotation2)
 public:
  float rotationSpeed = 100;
  engine::Vector3 localRotationAxis{0, 1, 0};

  void FixedUpdate() override {
    engine::Transform* t = transform();
    t->SetLocalRotation(t->localRotation() *
                        engine::Quat::AngleAxis(rotationSpeed * engine::Time::fixedDeltaTime(), localRotationAxis));
  }
};

}  // namespace spacetd
