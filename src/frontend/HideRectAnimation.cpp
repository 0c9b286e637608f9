// HideRectAnimation.
#include "frontend/HideRectAnimation.h"

#include <algorithm>

namespace spacetd {

// Moves the rectangle along the chosen axes as the base tween reports progress. Awake jumps
// straight to the end of the initial state, and SetState plays towards a new one.
void HideRectAnimation::Awake() {
  _rect = GetComponent<engine::RectTransform>();
  _progress = 1;
  CurrentState = initialState;
  SetProgress(1);
}

void HideRectAnimation::SetState(HideRectAnimationState newState) {
  if (newState == CurrentState) return;
  CurrentState = newState;
  Play(playTime);
}

void HideRectAnimation::SetProgress(float p) {
  engine::RectTransform* rect = _rect.Get();
  if (!rect) return;
  // q is the share of the way to the hidden position: p of 0.25 gives 0.25 when hiding and 0.75
  // when showing.
  float q = std::clamp(CurrentState == HideRectAnimationState::Hided ? p : 1 - p, 0.0f, 1.0f);
  engine::Vector2 position = rect->anchoredPosition();
  if (changeX) position.x = visiblePosition.x + (hidedPosition.x - visiblePosition.x) * q;
  if (changeY) position.y = visiblePosition.y + (hidedPosition.y - visiblePosition.y) * q;
  rect->SetAnchoredPosition(position);
}

}  // namespace spacetd
