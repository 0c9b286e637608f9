// IonLighting.
#include "enemies/IonLighting.h"

#include <algorithm>

#include "core/Timer.h"
#include "platform/math/Random.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"

namespace spacetd {

namespace {
// Starts an endless routine on enable that alternates a random pause with one flash, which
// rewrites the global skybox exposure and ambient intensity every 0.1 seconds.
int ExposureId() {
  static const int id = engine::Shader::PropertyToID("_Exposure");
  return id;
}
}  // namespace

void IonLighting::OnEnable() { StartRoutine(Lightning()); }

engine::Routine IonLighting::Lightning() {
  for (;;) {
    co_await engine::Wait::Seconds(engine::Random::Range(minLightingDelay, maxLightingDelay));
    Timer flash;
    flash.Activate(engine::Random::Range(minLightingTime, maxLightingTime));
    ++flashes;
    auto sky = engine::RenderSettings::skybox;
    // Read before the first step changes it, so the flash has a value to return to.
    const float defaultExposure = sky ? sky->GetFloat(ExposureId()) : 1.0f;
    while (!flash.IsFinished()) {
      const float r = engine::Random::Value() * exposureCurve.Evaluate(flash.Progress());
      // With a default of 1 and a maximum of 2, r = 0.5 gives exposure 1.5 and an ambient
      // intensity of 3.
      const float exposure = defaultExposure + (maxSkyboxExposure - defaultExposure) * std::clamp(r, 0.0f, 1.0f);
      if (sky) sky->SetFloat(ExposureId(), exposure);
      engine::RenderSettings::ambientIntensity = std::max(2 * exposure, 1.0f);
      co_await engine::Wait::Seconds(0.1);
    }
    if (sky) sky->SetFloat(ExposureId(), defaultExposure);
    engine::RenderSettings::ambientIntensity = 1;
  }
}

}  // namespace spacetd
