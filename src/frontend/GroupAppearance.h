// GroupAppearance: shows or hides a list of items one after another, each fading and sliding
// between its own place and a common hidden position, on real time.
#pragma once
#include <vector>

#include "frontend/HideRectAnimation.h"
#include "frontend/RealTimeTween.h"
#include "platform/math/AnimationCurve.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

class GroupAppearance : public RealTimeTween {
  ENGINE_COMPONENT(GroupAppearance)
 public:
  /// Seconds between the starts of two neighbouring items.
  float delay = 0.1f;
  engine::Vector2 hidePosition{0, 0};
  HideRectAnimationState initialState = HideRectAnimationState::Hided;
  std::vector<engine::Ref<engine::CanvasGroup>> items;
  /// Seconds of one item's transition.
  float playTime = 0.25f;
  /// Slide factor over an item's progress 0..1.
  engine::AnimationCurve positionCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  /// Each item's rectangle and its place when created (its visible position).
  std::vector<engine::Ref<engine::RectTransform>> _rects;
  std::vector<engine::Vector2> _positions;

  HideRectAnimationState CurrentState = HideRectAnimationState::Hided;

  bool IsHiding() const { return CurrentState == HideRectAnimationState::Hided; }
  /// The length of a whole transition.
  float MaxTime() const;

  void SetState(HideRectAnimationState newState);
  /// The look `elapsed` seconds into the current transition.
  void SetProgressTime(float elapsed);
  void SetProgressItem(size_t index, float p);

  void Awake() override;

 protected:
  void ApplyProgress(float p) override { SetProgressTime(p * MaxTime()); }
};

}  // namespace spacetd
