// Light: registry membership.
#include "platform/render/Light.h"

#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSystem.h"

namespace engine {

// Adds the light to RenderRegistry while it is enabled and removes it on disable and on
// destruction.
Light::~Light() { RenderRegistry::Remove(this); }

void Light::OnEnable() {
  RenderSystem::Install();
  RenderRegistry::Add(this);
}

void Light::OnDisable() { RenderRegistry::Remove(this); }

}  // namespace engine
