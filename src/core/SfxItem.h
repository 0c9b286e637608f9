// SfxItem: one entry of the pool registry, keyed by its template.
#pragma once
#include <memory>

#include "core/ZPoolerObjects.h"

namespace spacetd {

struct SfxItem {
  engine::Ref<engine::GameObject> templateObject;
  std::unique_ptr<ZPoolerObjects> pooler;
  /// Emptied by the registry's Clear (enemy weapons, most explosions); the player's weapons never.
  bool canClear = false;
};

}  // namespace spacetd
