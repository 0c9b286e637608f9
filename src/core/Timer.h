// Timer: a countdown on game time, polled by its owner.
#pragma once

namespace spacetd {

/// Reads the game clock at every call, so it advances only with game time and stops while the
/// game is paused. A timer that was never started reads as finished.
class Timer {
 public:
  float timeEnd = 0;
  float timeStart = 0;

  void Activate(float timeAmount);
  /// Starts as if `progress` (0..1) of the countdown had already passed.
  void Activate(float timeAmount, float progress);
  bool IsActive() const;
  bool IsFinished() const;
  /// 0 at the start, exactly 1 once finished.
  float Progress() const;
  float CalcProgress() const { return Progress(); }
};

}  // namespace spacetd
