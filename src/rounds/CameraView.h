// CameraView: a drag-to-turn view. A horizontal drag over its element turns the object it holds
// about the vertical axis, by the drag's movement times the turning speed; pressing and lifting
// the finger do nothing by themselves.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/ui/EventHandlers.h"

namespace spacetd {

class CameraView : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IDragHandler {
  ENGINE_COMPONENT(CameraView)
 public:
  /// The transform turned.
  engine::Ref<engine::Transform> camObject;
  /// Kept for designers; nothing reads it.
  engine::Ref<engine::Transform> cameraView;
  /// Degrees per unit of horizontal drag.
  float speedAngleY = 90;
  /// The turned object's local Euler angles, degrees in 0..360.
  engine::Vector3 angles{0, 0, 0};
  /// Kept for designers; nothing reads it.
  engine::Vector2 pointer{0, 0};

  void Awake() override;
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
};

}  // namespace spacetd
