// AnimationUI.
#include "rounds/AnimationUI.h"

#include "platform/engine/Time.h"
#include "platform/ui/Graphic.h"

namespace spacetd {

// Writes curve-driven alpha and scale, plus a steady turn, onto an element. Awake records the base
// colour and scale, and later frames compute from those, so fading and swelling never accumulate.
// OnEnable restarts the delay, cycle and count and applies both curves at 0, so the element holds
// that pose through the delay.
void AnimationUI::Awake() {
  image_ = GetComponent<engine::Graphic>();
  if (changeAlpha)
    if (engine::Graphic* graphic = image_.Get()) imageColor_ = graphic->color;
  if (changeScale) defScale_ = transform()->localScale();
}

void AnimationUI::OnEnable() {
  curTime_ = 0;
  factor_ = 0;
  loops_ = 0;
  timeEnabled_ = engine::Time::unscaledTime() + initialDelay;
  if (changeAlpha) ApplyAlpha(alphaCurve.Evaluate(0));
  if (changeScale) ApplyScale(scaleCurve.Evaluate(0));
}

void AnimationUI::Update() {
  if (engine::Time::unscaledTime() < timeEnabled_) return;
  if (changeRotation) transform()->Rotate({0, 0, rotateSpeed * engine::Time::deltaTime()});
  curTime_ += engine::Time::unscaledDeltaTime();
  if (animationTime > 0 && curTime_ >= animationTime) {
    // Keeps the surplus so the rhythm does not drift: 1.03 s into a 1 s cycle starts the next at
    // 0.03.
    curTime_ -= animationTime;
    if (cycles > 0 && ++loops_ >= cycles) {
      gameObject()->SetActive(false);
      return;
    }
  }
  // Alpha is read at a fraction, scale at seconds: halfway through a 2 s cycle they use 0.5 and 1.
  factor_ = animationTime > 0 ? curTime_ / animationTime : 0;
  if (changeAlpha) ApplyAlpha(alphaCurve.Evaluate(factor_));
  if (changeScale) ApplyScale(scaleCurve.Evaluate(curTime_));
}

void AnimationUI::ApplyAlpha(float value) {
  engine::Graphic* graphic = image_.Get();
  if (!graphic) return;
  engine::Color color = imageColor_;
  color.a = value;
  graphic->color = color;
}

// An axis of 0 keeps its laid-out scale; an axis of 1 takes the curve's factor in full.
void AnimationUI::ApplyScale(float value) {
  const engine::Vector3 grown = defScale_ * value;
  // With scaleAxes (1, 0, 1), a base scale of 2 and a value of 1.5, x becomes 3 and y stays 2.
  transform()->SetLocalScale(defScale_ + (grown - defScale_) * scaleAxes);
}

}  // namespace spacetd
