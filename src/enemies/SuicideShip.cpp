// SuicideShip.
#include "enemies/SuicideShip.h"

namespace spacetd {

// Reads the acceleration and explosion damage for the current level after the base class update.
void SuicideShip::UpdateWithLvl() {
  SpaceShip::UpdateWithLvl();
  Acceleration = acceleration.GetCurrentValue(currentLevel);
  ExplosionDamage = explosionDamage.GetCurrentValue(currentLevel);
}

}  // namespace spacetd
