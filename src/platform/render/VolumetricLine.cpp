// VolumetricLine: registry membership and bounds.
#include "platform/render/VolumetricLine.h"

#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSystem.h"

namespace engine {

// Keeps the beam in the render registry from enable until disable or destruction, and computes
// bounds that enclose both world-space ends, grown by lineWidth.
VolumetricLine::~VolumetricLine() { RenderRegistry::Remove(this); }

void VolumetricLine::OnEnable() {
  RenderSystem::Install();
  RenderRegistry::Add(this);
}

void VolumetricLine::OnDisable() { RenderRegistry::Remove(this); }

Bounds VolumetricLine::bounds() const {
  Bounds out{StartWorld(), Vector3(0.0f)};
  out.Encapsulate(EndWorld());
  out.Expand(lineWidth);
  return out;
}

}  // namespace engine
