// AmmoData.
#include "core/AmmoData.h"

#include "core/ProjectileRegistry.h"

namespace spacetd {

// The flag is set before the register is called, so a second or nested call ends at once and the
// removal is passed on only once.
void AmmoData::Remove(bool hitted) {
  if (removed_) return;
  removed_ = true;
  if (ProjectileRegistry* registry = manager.Get()) registry->RemoveAmmo(*this, hitted);
}

}  // namespace spacetd
