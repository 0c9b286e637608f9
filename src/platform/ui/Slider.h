// Slider: a value between min and max, set by dragging; shown by a fill and a handle.
#pragma once
#include "platform/engine/Event.h"
#include "platform/ui/Selectable.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  ENGINE_COMPONENT(Slider)
 public:
  enum class EDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  /// Stretched from the start of its parent to the value (or, for a Filled image, filled).
  Ref<RectTransform> fillRect;
  /// Anchored at the value inside its parent, which is the area the pointer drags over.
  Ref<RectTransform> handleRect;
  EDirection direction = EDirection::LeftToRight;
  Event<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetMinValue(float value);
  void SetMaxValue(float value);
  /// Rounds the value from now on.
  void SetWholeNumbers(bool value);

  float value() const;
  /// Clamped to [min, max] (and rounded for whole numbers); raises onValueChanged on a change.
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  /// 0..1 between min and max.
  float normalizedValue() const;
  void SetNormalizedValue(float value);

  /// Puts the fill and handle where the value says.
  void UpdateVisuals();

  void OnEnable() override;
  void Update() override;
  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override;

 private:
  int axis() const { return direction == EDirection::LeftToRight || direction == EDirection::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction == EDirection::RightToLeft || direction == EDirection::TopToBottom; }
  float Clean(float value) const;
  void Set(float value, bool notify);
  void UpdateDrag(const PointerEventData& data);
  RectTransform* ClickRect() const;

  float min_ = 0.0f;
  float max_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
  Vector2 offset_{0.0f, 0.0f};
};

}  // namespace engine
