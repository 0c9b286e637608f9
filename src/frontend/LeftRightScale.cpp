// LeftRightScale.
#include "frontend/LeftRightScale.h"

#include "frontend/SettingsFlat.h"

namespace spacetd {

// Negates the x scale unless the left hand is set, so (1, 1, 1) becomes (-1, 1, 1); a second run
// would undo the mirroring.
void LeftRightScale::Start() {
  SettingsFlat::InitLoad();
  if (SettingsFlat::Lefthanded) return;
  engine::Vector3 scale = transform()->localScale();
  transform()->SetLocalScale({-scale.x, scale.y, scale.z});
}

}  // namespace spacetd
