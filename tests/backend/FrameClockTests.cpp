// FrameClock: frame deltas are real time, capped frames last at least their share of a second,
// and a long stall counts as a bounded step.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "backend/FrameClock.h"

namespace {

TEST(FrameClock, FirstTickIsZeroThenRealTimePasses) {
  backend::FrameClock clock;
  EXPECT_EQ(clock.Tick(), 0.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(clock.Tick(), 0.005);
}

TEST(FrameClock, CapMakesAFrameLastItsShare) {
  backend::FrameClock clock;
  clock.Tick();
  clock.Cap(50);
  EXPECT_GE(clock.Tick(), 0.0199);
}

TEST(FrameClock, NoCapReturnsAtOnce) {
  // Taken as a cap, each of these would wait at least half a second after a fresh tick (a whole
  // one at 1, half at 2; 0 would divide by zero). The quickest of a few calls is timed against a
  // bound that far above any healthy call, so a busy machine's hiccups cannot fail it.
  for (int framesPerSecond : {0, -1, -2}) {
    backend::FrameClock clock;
    double quickest = 1e9;
    for (int i = 0; i < 3; ++i) {
      clock.Tick();
      const auto before = std::chrono::steady_clock::now();
      clock.Cap(framesPerSecond);
      quickest = std::min(quickest, std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
    }
    EXPECT_LT(quickest, 0.25) << "Cap(" << framesPerSecond << ")";
  }
}

TEST(FrameClock, LongStallsCountAsOneBoundedStep) {
  backend::FrameClock clock;
  clock.Tick();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_DOUBLE_EQ(clock.Tick(), backend::FrameClock::kMaxDelta);
}

}  // namespace
