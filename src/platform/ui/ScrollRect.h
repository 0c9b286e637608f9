// ScrollRect: a content rectangle moved inside a viewport by dragging, the wheel, or inertia.
//
// The viewport (the ScrollRect's own element when none is set) should carry a RectMask2D so
// content outside it is neither drawn nor hit. Positions are the content's anchoredPosition;
// normalizedPosition is 0 at the left/bottom end of the content and 1 at the right/top end.
// Inertia and the elastic pull-back run on real time (they keep going while the game is
// paused), in LateUpdate.
#pragma once
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/EventHandlers.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  ENGINE_COMPONENT(ScrollRect)
 public:
  enum class EMovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  EMovementType movementType = EMovementType::Elastic;
  /// Seconds the elastic pull-back takes, roughly.
  float elasticity = 0.1f;
  bool inertia = true;
  /// The share of the velocity left after one second.
  float decelerationRate = 0.135f;
  /// Canvas units per wheel step.
  float scrollSensitivity = 1.0f;
  /// Canvas units per second.
  Vector2 velocity{0.0f, 0.0f};
  Event<Vector2> onValueChanged;

  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 value);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedAxis(value, 0); }
  void SetVerticalNormalizedPosition(float value) { SetNormalizedAxis(value, 1); }
  /// Stops inertia at once.
  void StopMovement() { velocity = {0.0f, 0.0f}; }
  bool isDragging() const { return dragging_; }

  void OnDisable() override;
  void LateUpdate() override;
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;

 private:
  struct Bounds2 {
    Vector2 min{0.0f, 0.0f};
    Vector2 max{0.0f, 0.0f};
    Vector2 size() const { return max - min; }
  };
  RectTransform* ViewRect() const;
  /// Content and view rectangles in the view's space (content at least as large as the view).
  void GetBounds(Bounds2& view, Bounds2& contentBounds) const;
  /// How far the content must move to sit inside the rules after moving by `delta`.
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  void SetNormalizedAxis(float value, int axis);
  static float RubberDelta(float overStretching, float viewSize);

  bool dragging_ = false;
  Vector2 pointerStartLocal_{0.0f, 0.0f};
  Vector2 contentStartPosition_{0.0f, 0.0f};
  Vector2 previousPosition_{0.0f, 0.0f};
  Vector2 reportedPosition_{0.0f, 0.0f};
  bool reported_ = false;
};

}  // namespace engine
