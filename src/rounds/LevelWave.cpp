// LevelWave.
#include "rounds/LevelWave.h"

namespace spacetd {

// Keeps the setup by reference, so the setup must outlive this object.
LevelWave::LevelWave(const LevelShipSetup& setup) : setup(setup) {
  if (engine::GameObject* ship = setup.Template()) pooler = std::make_unique<ZPoolerObjects>(ship, 1);
}

}  // namespace spacetd
