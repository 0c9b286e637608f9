// UnscaledTimer.
#include "frontend/UnscaledTimer.h"

#include "platform/engine/Time.h"

namespace spacetd {

namespace {
float Now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }
}  // namespace

void UnscaledTimer::Activate(float timeAmount) {
  timeStart = Now();
  timeEnd = timeStart + timeAmount;
}

void UnscaledTimer::Activate(float timeAmount, float progress) {
  timeStart = Now() - timeAmount * progress;
  timeEnd = timeStart + timeAmount;
}

bool UnscaledTimer::IsActive() const { return Now() < timeEnd; }

bool UnscaledTimer::IsFinished() const { return Now() >= timeEnd; }

float UnscaledTimer::Progress() const {
  float now = Now();
  // Once finished the answer is 1, which also covers a zero duration without dividing by it.
  if (now >= timeEnd) return 1.0f;
  return (now - timeStart) / (timeEnd - timeStart);
}

}  // namespace spacetd
