// FrameClock: the real time between frames, and the wait that caps the frame rate.
#pragma once
#include <chrono>

namespace backend {

class FrameClock {
 public:
  /// A longer gap (the window was dragged, the process stopped) counts as this much.
  static constexpr double kMaxDelta = 0.25;

  /// Starts a frame: seconds since the previous start (0 for the first), at most kMaxDelta.
  double Tick();
  /// Waits until 1 / framesPerSecond after this frame's start; nothing for 0 or less.
  void Cap(int framesPerSecond);

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_{};
  bool started_ = false;
};

}  // namespace backend
