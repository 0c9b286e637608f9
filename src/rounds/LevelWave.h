// LevelWave: one ship setup of the current level with the pool of its ship, kept while the level
// lasts.
#pragma once
#include <memory>

#include "core/ZPoolerObjects.h"
#include "rounds/LevelShipSetup.h"

namespace spacetd {

class LevelWave {
 public:
  /// Makes the setup's pool with one ship in it (no pool when the ship's template is missing).
  explicit LevelWave(const LevelShipSetup& setup);

  const LevelShipSetup& setup;
  std::unique_ptr<ZPoolerObjects> pooler;
};

}  // namespace spacetd
