// RenderSettings: defaults.
#include "platform/render/RenderSettings.h"

namespace engine {

// Holds the scene-wide render settings and their starting values. Reset assigns the same values
// again, so a default changed here must also be changed there, or a run after a reset would start
// differently from the first one.
std::shared_ptr<Material> RenderSettings::skybox;
Color RenderSettings::ambientLight{0.21f, 0.23f, 0.26f, 1.0f};
float RenderSettings::ambientIntensity = 1.0f;
bool RenderSettings::fog = false;
Color RenderSettings::fogColor{0.5f, 0.5f, 0.5f, 1.0f};
EFogMode RenderSettings::fogMode = EFogMode::ExponentialSquared;
float RenderSettings::fogDensity = 0.01f;
float RenderSettings::fogStartDistance = 0.0f;
float RenderSettings::fogEndDistance = 300.0f;

// Assigns every setting defined above; a newly added one needs a line here, or its value carries
// over.
void RenderSettings::Reset() {
  skybox = nullptr;
  ambientLight = {0.21f, 0.23f, 0.26f, 1.0f};
  ambientIntensity = 1.0f;
  fog = false;
  fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
  fogMode = EFogMode::ExponentialSquared;
  fogDensity = 0.01f;
  fogStartDistance = 0.0f;
  fogEndDistance = 300.0f;
}

}  // namespace engine
