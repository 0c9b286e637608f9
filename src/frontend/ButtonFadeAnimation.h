// ButtonFadeAnimation: a button that cross-fades and turns between two icons (State1 shows the
// first upright, State2 the second), on real time.
#pragma once
#include "frontend/RealTimeTween.h"
#include "platform/engine/Event.h"
#include "platform/math/AnimationCurve.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace spacetd {

enum class ButtonFadeAnimationState { State1 = 0, State2 = 1 };

class ButtonFadeAnimation : public RealTimeTween {
  ENGINE_COMPONENT(ButtonFadeAnimation)
 public:
  /// The button it sits on; its clicks switch the state.
  engine::Ref<engine::Button> button;
  /// Turn in degrees of the first icon at full fade (the second turns by -endAngle).
  float endAngle = -90;
  engine::Ref<engine::Graphic> fadeGraphic1;
  engine::Ref<engine::Graphic> fadeGraphic2;
  engine::Event<> onSelectState1;
  engine::Event<> onSelectState2;
  float playTime = 0.25f;
  /// Turn factor over the fade 0..1.
  engine::AnimationCurve rotationCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);

  /// Writing it directly starts nothing.
  ButtonFadeAnimationState CurrentState = ButtonFadeAnimationState::State1;

  void SetState(ButtonFadeAnimationState newState);
  /// The other state.
  void ButtonClick();
  void SetProgress(float p);
  void SetGraphicProgress(engine::Graphic* graphic, float fade, float angle);

  void Awake() override;

 protected:
  void ApplyProgress(float p) override { SetProgress(p); }
};

}  // namespace spacetd
