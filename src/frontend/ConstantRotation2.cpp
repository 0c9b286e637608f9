// ConstantRotation2.
#include "frontend/ConstantRotation2.h"

#include "platform/engine/Time.h"

namespace spacetd {

void ConstantRotation2::FixedUpdate() {
  // Euler angles scaled by the axis: an axis of length 2 turns twice as fast.
  transform()->Rotate(localRotationAxis * (rotationSpeed * engine::Time::fixedDeltaTime()), engine::ESpace::Self);
}

}  // namespace spacetd
