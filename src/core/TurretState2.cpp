// TurretState2: copies.
#include "core/TurretState2.h"

namespace spacetd {

// Copies the whole record, then clears slotId so the copy starts unmounted.
std::shared_ptr<TurretState2> TurretState2::GetCopy() const {
  auto copy = std::make_shared<TurretState2>(*this);
  copy->slotId = 0;
  return copy;
}

}  // namespace spacetd
