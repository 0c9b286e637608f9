// RotateCamera: the touch-driven orbit camera for looking around a ship rather than aiming. One
// finger orbits (yaw and pitch), two fingers pinch to zoom and swipe together to slide the view
// along the ship. It also turns presses into click and drag events for the code that edits the
// ship, telling a quick tap from an orbiting drag and from dragging a module. Everything runs on
// real time, so it keeps working while the game is paused; it stops while the second campaign
// has a window open.
//
// The rig is three nested objects: positionObject (slides along its local forward axis),
// rotationObject (turned by yaw and pitch) and distanceObject (pulled back by the zoom distance).
#pragma once
#include <functional>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

using ClickHandler = engine::Event<const engine::Vector3&>;

class RotateCamera : public engine::Component {
  ENGINE_COMPONENT(RotateCamera)
 public:
  static RotateCamera* Instance() { return instance_.Get(); }
  static ClickHandler OnClickDown;
  static ClickHandler OnClickUp;
  static ClickHandler OnDragging;
  static ClickHandler OnDragUp;
  /// Whether a press at a screen point lands on a ship module that can be dragged; the ship
  /// editor sets it, and without it no press drags a module.
  static std::function<bool(const engine::Vector3&)> IsDraggableAt;

  // [SECTION] Designer data
  engine::Ref<engine::Transform> positionObject;
  engine::Ref<engine::Transform> rotationObject;
  engine::Ref<engine::Transform> distanceObject;
  float xSpeed = 5, ySpeed = 5;  ///< degrees per pixel per second of touch orbit
  float zoomDampening = 5;
  float rotateDampening = 10;
  float dragDelay = 0.1f;
  float clickDelay = 0.1f;
  float startDistance = 50, minDistance = 30, maxDistance = 100;
  float rotateSpeed = 7, zoomSpeed = 15;

  // [SECTION] Run-time
  float xDeg = 0, yDeg = 0;  ///< yaw and pitch, degrees
  engine::Quaternion desiredRotation{1, 0, 0, 0};
  float currentDistance = 0, desiredDistance = 0;
  bool initialized = false;
  float lastDist = 0, curDist = 0;
  float maxSlide = 0;
  engine::Vector3 slidePosition{0, 0, 0};
  bool trackClick = false;
  engine::Vector3 firstClickPos{0, 0, 0};
  bool checkDrag = false;

  void Init();
  void SetCameraSettings(engine::Transform* position, engine::Transform* rotation, engine::Transform* distance);
  void SetMaxSliding(float max);
  /// Slides by a fraction of the screen width, the same way on screen from either side of the ship.
  void DeltaSlide(float delta);
  engine::Vector3 SlidePosition() const { return slidePosition; }
  engine::Quaternion DesiredRotation() const { return desiredRotation; }
  engine::Vector3 DesiredDistance() const { return {0, 0, -desiredDistance}; }
  float MaxDistance() const { return maxDistance; }
  float CurrentDistance() const { return desiredDistance; }
  static bool IsPointerOverUIObject(const engine::Vector3& screenPosition);
  /// Mouse controls: right button orbits, the wheel zooms, the middle button slides.
  void HandleClick();

  void OnEnable() override { Init(); }
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void CheckClick();
  void HandleTap();
  void MoveDesired();
  bool DragInProgress() const;
  float dragStart_ = 0;   ///< real time of the press that may drag a module
  float clickStart_ = 0;  ///< real time of the press
  static engine::Ref<RotateCamera> instance_;
};

}  // namespace spacetd
