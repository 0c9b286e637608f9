// RotateCamera.
#include "core/RotateCamera.h"

#include <algorithm>
#include <cmath>

#include "core/BattleHub.h"
#include "core/Campaign2Hub.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"

namespace spacetd {

// Turns touch and mouse input into clicks, drags and camera movement. Each frame LateUpdate first
// sorts the touch into click or drag, then lets it turn, zoom or slide the camera unless a drag is
// under way, and last eases the transforms. Input moves only the targets (desiredRotation,
// desiredDistance, slidePosition), which MoveDesired then follows. Init has to run first, as it
// takes the starting angles and distance. The click and drag events are static, so subscribers
// need no camera instance.
engine::Ref<RotateCamera> RotateCamera::instance_;
ClickHandler RotateCamera::OnClickDown;
ClickHandler RotateCamera::OnClickUp;
ClickHandler RotateCamera::OnDragging;
ClickHandler RotateCamera::OnDragUp;
std::function<bool(const engine::Vector3&)> RotateCamera::IsDraggableAt;

namespace {
engine::Vector3 Point(const engine::Vector2& p) { return {p.x, p.y, 0}; }
// Unscaled time keeps click timing and camera easing going while the game's time scale is 0.
float Now() { return engine::Time::unscaledTime(); }
float Frame() { return engine::Time::unscaledDeltaTime(); }
// fmod keeps the sign, so a full turn is added before the second fmod: -30 gives 330, and 390
// gives 30.
float WrapDegrees(float a) { return std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f); }
}  // namespace

void RotateCamera::Init() {
  if (initialized) return;
  initialized = true;
  instance_ = this;
  currentDistance = desiredDistance = startDistance;
  if (engine::Transform* rotation = rotationObject.Get()) {
    engine::Vector3 euler = engine::Quat::EulerAngles(rotation->localRotation());
    yDeg = WrapDegrees(euler.x);
    xDeg = WrapDegrees(euler.y);
  }
  // The target starts at the orientation just read, so the camera does not swing on its first
  // frame.
  desiredRotation = engine::Quat::Euler(yDeg, xDeg, 0);
  checkDrag = false;
}

void RotateCamera::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

void RotateCamera::SetCameraSettings(engine::Transform* position, engine::Transform* rotation, engine::Transform* distance) {
  // Only swaps the transforms: the angles are not read again, so a new rotation object is eased
  // toward the existing desiredRotation.
  positionObject = position;
  rotationObject = rotation;
  distanceObject = distance;
}

void RotateCamera::SetMaxSliding(float max) {
  maxSlide = max;
  if (slidePosition.z > max || slidePosition.z < -max) {
    slidePosition.z = std::clamp(slidePosition.z, -max, max);
    if (engine::Transform* position = positionObject.Get()) position->SetLocalPosition(slidePosition);
  }
}

void RotateCamera::DeltaSlide(float delta) {
  float modAngle = std::fmod(xDeg, 360.0f);
  const engine::Vector3 forward = engine::Vec3::Forward;
  // Picks the slide's sign by the half turn the camera faces. fmod keeps the sign of xDeg, so one
  // half appears as two ranges: 90 and -270 are the same heading and both add, while -90 and 270
  // subtract. A delta of 1 spans the whole range from -maxSlide to maxSlide.
  if (modAngle < -180 || (modAngle >= 0 && modAngle < 180))
    slidePosition += forward * (delta * maxSlide * 2);
  else
    slidePosition -= forward * (delta * maxSlide * 2);
  if (slidePosition.z > maxSlide) slidePosition = forward * maxSlide;
  if (slidePosition.z < -maxSlide) slidePosition = -forward * maxSlide;
}

bool RotateCamera::IsPointerOverUIObject(const engine::Vector3& screenPosition) {
  return BattleHub::IsPointerOverUIObject({screenPosition.x, screenPosition.y});
}

bool RotateCamera::DragInProgress() const { return checkDrag && Now() - dragStart_ >= dragDelay; }

// [SECTION] Each frame

void RotateCamera::LateUpdate() {
  if (Campaign2Hub::WindowOpened) return;
  CheckClick();
  if (!DragInProgress()) HandleTap();
  MoveDesired();
  if (engine::Transform* rotation = rotationObject.Get())
    rotation->SetLocalRotation(
        engine::Quat::Slerp(rotation->localRotation(), desiredRotation, std::min(Frame() * zoomDampening, 1.0f)));
}

void RotateCamera::CheckClick() {
  const std::vector<engine::Touch>& touches = engine::Input::touches();
  // A second finger ends a drag: OnDragUp fires here, and clearing checkDrag keeps the later
  // release from reporting it again.
  if (checkDrag && touches.size() >= 2) {
    OnDragUp.Invoke(Point(touches.front().position));
    checkDrag = false;
    return;
  }
  if (touches.size() != 1) return;
  const engine::Touch& touch = touches.front();
  engine::Vector3 at = Point(touch.position);
  if (touch.phase == engine::ETouchPhase::Began) {
    firstClickPos = at;
    // A press that begins over the UI is ignored until its release, since the later phases need
    // trackClick.
    trackClick = !IsPointerOverUIObject(at);
    if (!trackClick) return;
    clickStart_ = Now();
    // A draggable spot raises no OnClickDown, but a release before dragDelay has passed can still
    // end as OnClickUp.
    if (IsDraggableAt && IsDraggableAt(at)) {
      checkDrag = true;
      dragStart_ = Now();
    } else {
      OnClickDown.Invoke(firstClickPos);
    }
    return;
  }
  if (!trackClick) return;
  bool ended = touch.phase == engine::ETouchPhase::Ended || touch.phase == engine::ETouchPhase::Canceled;
  if (!ended) {
    if (DragInProgress()) OnDragging.Invoke(at);
    return;
  }
  if (DragInProgress()) {
    OnDragUp.Invoke(at);
  } else if (!IsPointerOverUIObject(at)) {
    engine::Vector3 moved = at - firstClickPos;
    bool still = engine::Vec3::SqrMagnitude(moved) < 1e-10f;
    // A finger that has not moved counts as a click however long it was held; one that moved must
    // lift within clickDelay.
    if (still || Now() - clickStart_ < clickDelay) OnClickUp.Invoke(at);
  }
  checkDrag = false;
  trackClick = false;
}

void RotateCamera::HandleTap() {
  const std::vector<engine::Touch>& touches = engine::Input::touches();
  if (touches.size() == 1) {
    const engine::Touch& touch = touches.front();
    // Testing checkDrag itself also holds the camera still while a press on a draggable spot waits
    // out dragDelay.
    if (touch.phase != engine::ETouchPhase::Moved || !trackClick || checkDrag) return;
    xDeg += touch.deltaPosition.x * xSpeed * Frame();
    yDeg = std::clamp(yDeg - touch.deltaPosition.y * ySpeed * Frame(), -90.0f, 90.0f);
    desiredRotation = engine::Quat::Euler(yDeg, xDeg, 0);
    return;
  }
  if (touches.size() != 2) return;
  const engine::Touch& a = touches[0];
  const engine::Touch& b = touches[1];
  if (a.phase == engine::ETouchPhase::Began || b.phase == engine::ETouchPhase::Began) {
    lastDist = engine::Vec2::Distance(a.position, b.position);
    return;
  }
  if (a.phase != engine::ETouchPhase::Moved && b.phase != engine::ETouchPhase::Moved) return;
  curDist = engine::Vec2::Distance(a.position, b.position);
  if (curDist != 0) {
    // Spreading the fingers from 100 to 200 pixels halves the distance, say from 10 to 5.
    // MoveDesired applies the limits.
    desiredDistance = desiredDistance * lastDist / curDist;
    lastDist = curDist;
  }
  float dx1 = a.deltaPosition.x, dx2 = b.deltaPosition.x;
  if (dx1 != 0 && dx2 != 0 && (dx1 > 0) == (dx2 > 0))
    DeltaSlide((dx1 + dx2) / static_cast<float>(engine::Screen::width));
}

void RotateCamera::MoveDesired() {
  if (engine::Transform* rotation = rotationObject.Get())
    rotation->SetLocalRotation(
        engine::Quat::Slerp(rotation->localRotation(), desiredRotation, std::min(Frame() * rotateDampening, 1.0f)));
  desiredDistance = std::clamp(desiredDistance, minDistance, maxDistance);
  // Closes a share of the remaining gap, capped at 1 so a long frame cannot overshoot: 0.02 s at
  // dampening 5 closes a tenth.
  currentDistance += (desiredDistance - currentDistance) * std::clamp(Frame() * zoomDampening, 0.0f, 1.0f);
  if (engine::Transform* distance = distanceObject.Get()) distance->SetLocalPosition({0, 0, -currentDistance});
  if (engine::Transform* position = positionObject.Get())
    position->SetLocalPosition(position->localPosition() + Frame() * (slidePosition - position->localPosition()) * 10.0f);
}

void RotateCamera::HandleClick() {
  float frame = Frame();
  if (engine::Input::GetMouseButton(1)) {
    engine::Vector2 d = engine::Input::mouseDelta();
    xDeg += d.x * rotateSpeed * frame;
    yDeg = std::clamp(yDeg - d.y * rotateSpeed * frame, -90.0f, 90.0f);
    desiredRotation = engine::Quat::Euler(yDeg, xDeg, 0);
  }
  float wheel = engine::Input::mouseScrollDelta().y;
  // The step grows with the distance: at distance 20, a wheel value of 1 with zoomSpeed 0.1 takes
  // off 2.
  if (wheel != 0) desiredDistance -= std::fabs(desiredDistance) * wheel * zoomSpeed;
  if (engine::Input::GetMouseButton(2))
    DeltaSlide(engine::Input::mouseDelta().x / static_cast<float>(engine::Screen::width));
}

}  // namespace spacetd
