// FrameClock: frame deltas are real time, capped frames last at least their share of a second,
// and a long stall counts as a bounded step.
#include <gtest/gtest.h>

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
  clock.Cap(0);  // no cap: returns at once
  clock.Cap(-1);
}

TEST(FrameClock, LongStallsCountAsOneBoundedStep) {
  backend::FrameClock clock;
  clock.Tick();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_DOUBLE_EQ(clock.Tick(), backend::FrameClock::kMaxDelta);
}

}  // namespace
