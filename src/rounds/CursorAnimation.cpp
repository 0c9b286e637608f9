// CursorAnimation.
#include "rounds/CursorAnimation.h"

#include "platform/engine/Time.h"
#include "platform/ui/Graphic.h"

namespace spacetd {

void CursorAnimation::Awake() {
  image_ = GetComponent<engine::Graphic>();
  // The colour and scale taken here are the fixed base for Apply, so each frame's scaling starts
  // from the original size and does not compound.
  if (changeColor)
    if (engine::Graphic* graphic = image_.Get()) imageColor_ = graphic->color;
  if (changeScale) defScale_ = transform()->localScale();
}

void CursorAnimation::Refresh() {
  animated = true;
  iter_ = 0;
  curTime_ = 0;
}

void CursorAnimation::OnEnable() {
  Refresh();
  factor_ = 0;
  if (changeColor && initColorOnEnable)
    if (engine::Graphic* graphic = image_.Get()) imageColor_ = graphic->color;
  Apply();
}

void CursorAnimation::OnDisable() {
  if (changeColor && initColorOnEnable)
    if (engine::Graphic* graphic = image_.Get()) graphic->color = imageColor_;
  // When a parent was hidden, activeSelf is still true here; switching the object off itself keeps
  // it from reappearing with the parent.
  if (!looped && disableAfterEnd && gameObject()->activeSelf()) gameObject()->SetActive(false);
}

void CursorAnimation::Update() {
  if (!Running()) return;
  // Rotation follows game time and halts at time scale 0, while the pulse below runs on real time.
  if (changeRotation) transform()->Rotate({0, 0, rotateSpeed * engine::Time::deltaTime()});
  // A stopped animation still shows its end look on the way out.
  Advance(engine::Time::unscaledDeltaTime());
  // A cycle of no length counts as finished, which also avoids dividing by zero.
  factor_ = animationTime > 0 ? curTime_ / animationTime : 1;
  Apply();
  if (!Running() && disableAfterEnd && gameObject()->activeSelf()) gameObject()->SetActive(false);
}

// The last unlooped cycle stops on its end, so the curves are read at 1 from then on.
void CursorAnimation::Advance(float realDelta) {
  curTime_ += realDelta;
  if (curTime_ < animationTime) return;
  if (!animated) {
    curTime_ = animationTime;
    gameObject()->SetActive(false);
    return;
  }
  // The overshoot carries into the next cycle: with a cycle of 1, going from 0.9 by 0.2 continues
  // at 0.1.
  curTime_ -= animationTime;
  if (looped) return;
  if (++iter_ >= iterations) curTime_ = animationTime;
}

void CursorAnimation::Apply() {
  if (changeColor)
    if (engine::Graphic* graphic = image_.Get()) {
      // Only the alpha comes from the curve; red, green and blue stay those of the stored colour.
      engine::Color color = imageColor_;
      color.a = alphaCurve.Evaluate(factor_);
      graphic->color = color;
    }
  if (changeScale) transform()->SetLocalScale(defScale_ * scaleCurve.Evaluate(factor_));
}

}  // namespace spacetd
