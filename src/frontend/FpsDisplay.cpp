// FpsDisplay.
#include "frontend/FpsDisplay.h"

#include <cmath>

#include "platform/engine/Time.h"

namespace spacetd {

// Blends each frame's unscaled duration into a running value and writes its rounded inverse to the
// label. Update feeds Tick, and a value that is not finite reads as zero.
std::string FpsDisplay::Format(float value) {
  if (!std::isfinite(value)) return "0 fps";
  return std::to_string(static_cast<long long>(std::lround(value))) + " fps";
}

void FpsDisplay::Tick(float frameSeconds) {
  deltaTime += (frameSeconds - deltaTime) * 0.1f;
  fps = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
  if (engine::Text* label = text.Get()) label->text = Format(fps);
}

void FpsDisplay::Update() { Tick(engine::Time::unscaledDeltaTime()); }

}  // namespace spacetd
