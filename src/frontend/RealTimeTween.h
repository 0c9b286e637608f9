// RealTimeTween: the transition shared by the interface tweens. It plays on real time, so it runs
// while the game is paused, and a reversal in mid-play starts the new transition at 1 - the old
// progress, from the same look.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class RealTimeTween : public engine::Component {
 public:
  /// How far the last transition has come, 0..1; 1 at rest.
  float _progress = 1;
  /// The running transition (invalid at rest).
  engine::RoutineHandle animation;

  bool IsPlaying() const { return IsRunning(animation); }

 protected:
  /// Stops the running transition and starts one of `length` real seconds. On an inactive object
  /// nothing can run, so the end look is put on at once.
  void Play(float length);
  /// Puts on the look at progress p of the current transition (1 is its end).
  virtual void ApplyProgress(float p) = 0;

 private:
  engine::Routine Animate(float length);
};

}  // namespace spacetd
