// HideRectAnimation: slides a panel between its visible and its hidden position, on real time.
#pragma once
#include "frontend/RealTimeTween.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

// Slides a rectangle between two set positions, with the state naming the end it is heading for.
// SetState changes the state and starts the base tween, which drives SetProgress through
// ApplyProgress.
enum class HideRectAnimationState { Visible = 0, Hided = 1 };

class HideRectAnimation : public RealTimeTween {
  ENGINE_COMPONENT(HideRectAnimation)
 public:
  // An axis left off keeps its current coordinate; with both off, nothing moves.
  bool changeX = false;
  bool changeY = false;
  engine::Vector2 hidedPosition{0, 0};
  engine::Vector2 visiblePosition{0, 0};
  HideRectAnimationState initialState = HideRectAnimationState::Visible;
  float playTime = 0.25f;
  engine::Ref<engine::RectTransform> _rect;

  HideRectAnimationState CurrentState = HideRectAnimationState::Visible;

  void SetState(HideRectAnimationState newState);
  void SetProgress(float p);

  void Awake() override;

 protected:
  void ApplyProgress(float p) override { SetProgress(p); }
};

}  // namespace spacetd
