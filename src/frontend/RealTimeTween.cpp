// RealTimeTween.
#include "frontend/RealTimeTween.h"

#include "frontend/UnscaledTimer.h"

namespace spacetd {

void RealTimeTween::Play(float length) {
  StopRoutine(animation);
  if (!isActiveAndEnabled()) {
    _progress = 1;
    ApplyProgress(1);
    return;
  }
  animation = StartRoutine(Animate(length));
}

engine::Routine RealTimeTween::Animate(float length) {
  UnscaledTimer timer;
  timer.Activate(length, 1 - _progress);
  _progress = timer.Progress();
  for (;;) {
    if (timer.IsFinished()) {
      _progress = 1;
      ApplyProgress(1);
      animation = {};
      co_return;
    }
    _progress = timer.Progress();
    ApplyProgress(_progress);
    co_await engine::Wait::NextFrame();
  }
}

}  // namespace spacetd
