// UnscaledTimer: the countdown of Timer on real time, for interface animations that must run
// while the game is paused (time scale 0).
#pragma once

namespace spacetd {

/// Reads the real clock (seconds since start-up) at every call. A timer never started reads as
/// finished, with progress 1.
class UnscaledTimer {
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
