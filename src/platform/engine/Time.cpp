// Time's clocks.
#include "platform/engine/Time.h"

namespace engine {

// Holds the clock values shared by the whole program, which World's frame loop advances; Reset
// must repeat the starting values given here.
double Time::time_ = 0, Time::deltaTime_ = 0, Time::fixedTime_ = 0, Time::fixedDeltaTime_ = 0.02;
double Time::timeScale_ = 1, Time::unscaledTime_ = 0, Time::unscaledDeltaTime_ = 0;
double Time::maximumDeltaTime_ = 1.0 / 3.0;
int64_t Time::frameCount_ = 0, Time::fixedStepCount_ = 0;
bool Time::inFixedStep_ = false;

void Time::SetFixedDeltaTime(double step) {
  // Smaller or NaN steps are ignored, since the frame loop could not catch up with a zero step.
  if (step >= 0.0001) fixedDeltaTime_ = step;
}

void Time::Reset() {
  time_ = deltaTime_ = fixedTime_ = 0;
  fixedDeltaTime_ = 0.02;
  timeScale_ = 1;
  unscaledTime_ = unscaledDeltaTime_ = 0;
  maximumDeltaTime_ = 1.0 / 3.0;
  frameCount_ = fixedStepCount_ = 0;
  inFixedStep_ = false;
}

}  // namespace engine
