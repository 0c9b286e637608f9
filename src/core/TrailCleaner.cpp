// TrailCleaner.
#include "core/TrailCleaner.h"

#include "platform/render/TrailRenderer.h"

namespace spacetd {

// Clears the trail on enabling, and does nothing when no trail is set.
void TrailCleaner::OnEnable() {
  if (engine::TrailRenderer* own = trail.Get()) own->Clear();
}

}  // namespace spacetd
