// Timer.
#include "core/Timer.h"

#include "platform/engine/Time.h"

namespace spacetd {

void Timer::Activate(float timeAmount) {
  timeStart = engine::Time::time();
  timeEnd = timeStart + timeAmount;
}

void Timer::Activate(float timeAmount, float progress) {
  timeStart = engine::Time::time() - timeAmount * progress;
  timeEnd = timeStart + timeAmount;
}

bool Timer::IsActive() const { return engine::Time::time() < timeEnd; }

bool Timer::IsFinished() const { return engine::Time::time() >= timeEnd; }

float Timer::Progress() const {
  float now = engine::Time::time();
  // Once finished the answer is 1, which also covers a zero duration without dividing by it.
  if (now >= timeEnd) return 1.0f;
  return (now - timeStart) / (timeEnd - timeStart);
}

}  // namespace spacetd
