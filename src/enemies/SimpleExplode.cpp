// SimpleExplode.
#include "enemies/SimpleExplode.h"

#include "core/ZHealth.h"

namespace spacetd {

// Makes one small explosion on disable when the health found at Awake is zero or less; without
// health, none.
void SimpleExplode::Awake() { health_ = GetComponent<ZHealth>(); }

void SimpleExplode::OnDisable() {
  ZHealth* health = health_.Get();
  if (!health || health->CurrentHealth() > 0) return;
  ZBoozinga::ActivateSmall(explosionType, transform()->position(), smallMinSize, smallMaxSize);
}

}  // namespace spacetd
