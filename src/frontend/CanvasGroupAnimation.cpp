// CanvasGroupAnimation.
#include "frontend/CanvasGroupAnimation.h"

namespace spacetd {

// A changed flag calls Play for playTime, and progress p then becomes the live groups' alpha, or 1
// - p while hiding.
void CanvasGroupAnimation::SetHided(bool value) {
  if (value == _isHiding) return;
  _isHiding = value;
  Play(playTime);
}

void CanvasGroupAnimation::SetGroupAlpha(float p) {
  float alpha = _isHiding ? 1 - p : p;
  for (const engine::Ref<engine::CanvasGroup>& ref : groups)
    if (engine::CanvasGroup* group = ref.Get()) group->alpha = alpha;
}

}  // namespace spacetd
