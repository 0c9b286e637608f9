// ButtonFadeAnimation.
#include "frontend/ButtonFadeAnimation.h"

namespace spacetd {

// Keeps two icons in opposite phases of one fade. A click flips CurrentState, SetState starts the
// tween, and its progress comes back through SetProgress to both graphics. Awake applies progress
// 1 so that the first icon stands fully shown before any click.
void ButtonFadeAnimation::Awake() {
  _progress = 1;
  CurrentState = ButtonFadeAnimationState::State1;
  SetProgress(1);
  if (engine::Button* target = button.Get()) target->onClick.Subscribe([this] { ButtonClick(); }, this);
}

void ButtonFadeAnimation::SetState(ButtonFadeAnimationState newState) {
  if (newState == CurrentState) return;
  CurrentState = newState;
  Play(playTime);
  if (newState == ButtonFadeAnimationState::State2)
    onSelectState2.Invoke();
  else
    onSelectState1.Invoke();
}

void ButtonFadeAnimation::ButtonClick() {
  SetState(CurrentState == ButtonFadeAnimationState::State1 ? ButtonFadeAnimationState::State2
                                                            : ButtonFadeAnimationState::State1);
}

void ButtonFadeAnimation::SetProgress(float p) {
  bool second = CurrentState == ButtonFadeAnimationState::State2;
  // In State1 at p = 0.25 the first icon has fade 0.75 and alpha 0.25, the second fade 0.25 and
  // alpha 0.75.
  SetGraphicProgress(fadeGraphic1.Get(), second ? p : 1 - p, endAngle);
  SetGraphicProgress(fadeGraphic2.Get(), second ? 1 - p : p, -endAngle);
}

void ButtonFadeAnimation::SetGraphicProgress(engine::Graphic* graphic, float fade, float angle) {
  if (!graphic) return;
  graphic->color.a = 1 - fade;
  graphic->transform()->SetLocalEulerAngles({0, 0, rotationCurve.Evaluate(fade) * angle});
  bool shown = fade < 1;
  if (graphic->gameObject()->activeSelf() != shown) graphic->gameObject()->SetActive(shown);
}

}  // namespace spacetd
