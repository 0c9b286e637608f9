// Timer: a countdown on game time, polled by its owner; BasicTimer is the same countdown on any
// clock.
#pragma once

namespace spacetd {

/// A countdown that reads `Clock::Now()` (seconds) at every call. A timer that was never started
/// reads as finished, with progress 1.
template <class Clock>
class BasicTimer {
 public:
  float timeEnd = 0;
  float timeStart = 0;

  void Activate(float timeAmount) {
    timeStart = Clock::Now();
    timeEnd = timeStart + timeAmount;
  }
  /// Starts as if `progress` (0..1) of the countdown had already passed.
  void Activate(float timeAmount, float progress) {
    timeStart = Clock::Now() - timeAmount * progress;
    timeEnd = timeStart + timeAmount;
  }
  bool IsActive() const { return Clock::Now() < timeEnd; }
  bool IsFinished() const { return Clock::Now() >= timeEnd; }
  /// 0 at the start, exactly 1 once finished.
  float Progress() const {
    const float now = Clock::Now();
    // Once finished the answer is 1, which also covers a zero duration without dividing by it.
    if (now >= timeEnd) return 1.0f;
    return (now - timeStart) / (timeEnd - timeStart);
  }
  float CalcProgress() const { return Progress(); }
};

/// The game clock: advances only with game time and stops while the game is paused.
struct GameClock {
  static float Now();
};

using Timer = BasicTimer<GameClock>;

}  // namespace spacetd
