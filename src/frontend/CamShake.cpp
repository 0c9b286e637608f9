// CamShake.
#include "frontend/CamShake.h"

#include <algorithm>

#include "platform/math/Random.h"

namespace spacetd {

void CamShake::Start() {
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

// Cleared with its scene, so that the next scene's shake registers itself and nobody shakes a
// destroyed one.
void CamShake::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

void CamShake::Shake() {
  curTime = 0;
  maxTime = shakeTime;
  curDist = maxDist = shakeDist;
  if (!IsShaking()) routine_ = StartRoutine(Shaking());
}

engine::Routine CamShake::Shaking() {
  while (curTime < maxTime) {
    shakeVect = engine::Random::InsideUnitSphere() * curDist;
    curDist = maxDist * (1 - std::clamp(curTime / maxTime, 0.0f, 1.0f));
    curTime += shakeDelay;
    co_await engine::Wait::Seconds(shakeDelay);
  }
  routine_ = {};
}

}  // namespace spacetd
