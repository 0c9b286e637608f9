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
  // Any cap at all would wait a frame's share (16 ms at 60, a second at 1) after a fresh tick;
  // the quickest of a few calls is timed, so a busy machine's hiccup cannot fail it.
  for (int framesPerSecond : {0, -1, -1000}) {
    backend::FrameClock clock;
    double quickest = 1e9;
    for (int i = 0; i < 5; ++i) {
      clock.Tick();
      const auto before = std::chrono::steady_clock::now();
      clock.Cap(framesPerSecond);
      quickest = std::min(quickest, std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
    }
    EXPECT_LT(quickest, 0.004) << "Cap(" << framesPerSecond << ")";
  }
}

TEST(FrameClock, LongStallsCountAsOneBoundedStep) {
  backend::FrameClock clock;
  clock.Tick();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_DOUBLE_EQ(clock.Tick(), backend::FrameClock::kMaxDelta);
}

}  // namespace
