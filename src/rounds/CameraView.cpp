// CameraView.
#include "rounds/CameraView.h"

#include <cmath>

#include "platform/ui/PointerEventData.h"

namespace spacetd {

namespace {

// fmod keeps the sign of its input, so a negative remainder needs one more turn: -30 stays -30 and
// becomes 330, while 725 becomes 5.
float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0) wrapped += 360.0f;
  return wrapped;
}

}  // namespace

void CameraView::Awake() {
  engine::Transform* turned = camObject.Get();
  if (!turned) return;
  const engine::Vector3 euler = turned->localEulerAngles();
  angles = {Wrap360(euler.x), Wrap360(euler.y), Wrap360(euler.z)};
}

void CameraView::OnPointerDown(engine::PointerEventData&) {}

void CameraView::OnPointerUp(engine::PointerEventData&) {}

void CameraView::OnDrag(engine::PointerEventData& data) {
  // The turn is added to the stored angles, so the next drag overwrites a rotation set elsewhere
  // after Awake.
  angles.y += data.delta.x * speedAngleY;
  if (engine::Transform* turned = camObject.Get()) turned->SetLocalEulerAngles(angles);
}

}  // namespace spacetd
