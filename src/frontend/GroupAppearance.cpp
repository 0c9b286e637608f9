// GroupAppearance.
#include "frontend/GroupAppearance.h"

#include <algorithm>

namespace spacetd {

// Plays one staggered transition across all items. SetState starts the base tween for MaxTime
// seconds, SetProgressTime turns the elapsed time into a progress for each item, and
// SetProgressItem turns that into alpha, input and position. Awake has to record the visible
// places first, since the slide is computed from them.
float GroupAppearance::MaxTime() const {
  size_t n = items.size();
  return playTime + delay * static_cast<float>(n > 0 ? n - 1 : 0);
}

void GroupAppearance::Awake() {
  _rects.clear();
  _positions.clear();
  for (const engine::Ref<engine::CanvasGroup>& ref : items) {
    engine::CanvasGroup* item = ref.Get();
    engine::RectTransform* rect = item ? item->GetComponent<engine::RectTransform>() : nullptr;
    // Items without a rectangle still get an entry, which keeps both lists aligned with the
    // indexes of items.
    _rects.emplace_back(rect);
    _positions.push_back(rect ? rect->anchoredPosition() : engine::Vector2(0, 0));
  }
  _progress = 1;
  CurrentState = initialState;
  SetProgressTime(MaxTime());
}

void GroupAppearance::SetState(HideRectAnimationState newState) {
  if (newState == CurrentState) return;
  CurrentState = newState;
  Play(MaxTime());
}

void GroupAppearance::SetProgressTime(float elapsed) {
  size_t n = items.size();
  for (size_t i = 0; i < n; ++i) {
    // Hiding runs in reverse: with three items and a delay of 0.1, the last starts at 0 and the
    // first at 0.2.
    float start = delay * static_cast<float>(IsHiding() ? n - 1 - i : i);
    float p = elapsed < start ? 0.0f : std::min((elapsed - start) / playTime, 1.0f);
    SetProgressItem(i, p);
  }
}

void GroupAppearance::SetProgressItem(size_t index, float p) {
  engine::CanvasGroup* item = index < items.size() ? items[index].Get() : nullptr;
  if (!item) return;
  bool hiding = IsHiding();
  item->alpha = hiding ? 1 - p : p;
  // An item takes input only in the last tenth of its appearance.
  bool usable = !hiding && p > 0.9f;
  item->interactable = usable;
  item->blocksRaycasts = usable;
  engine::RectTransform* rect = index < _rects.size() ? _rects[index].Get() : nullptr;
  if (!rect) return;
  float c = std::clamp(positionCurve.Evaluate(p), 0.0f, 1.0f);
  engine::Vector2 visible = _positions[index];
  rect->SetAnchoredPosition(hiding ? visible + (hidePosition - visible) * c : hidePosition + (visible - hidePosition) * c);
}

}  // namespace spacetd
