// FrameClock: steady-clock timing.
#include "backend/FrameClock.h"

#include <algorithm>
#include <thread>

namespace backend {

double FrameClock::Tick() {
  const Clock::time_point now = Clock::now();
  double delta = started_ ? std::chrono::duration<double>(now - start_).count() : 0.0;
  started_ = true;
  // The real start is stored, not the clamped delta, so after a 3 s stall one call returns 0.25
  // and the next measures from here.
  start_ = now;
  return std::clamp(delta, 0.0, kMaxDelta);
}

void FrameClock::Cap(int framesPerSecond) {
  if (framesPerSecond <= 0 || !started_) return;
  const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
  // A frame that has already overrun its share returns at once.
  std::this_thread::sleep_until(start_ + frame);
}

}  // namespace backend
