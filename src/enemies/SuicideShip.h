// SuicideShip: an enemy ship that rams the station: a top speed, a level-scaled acceleration for
// its run and a level-scaled explosion damage for the blast on contact.
#pragma once
#include "enemies/SpaceShip.h"

namespace spacetd {

class SuicideShip : public SpaceShip {
  ENGINE_COMPONENT(SuicideShip)
 public:
  float maxSpeed = 100;
  LevelAttr acceleration;
  LevelAttr explosionDamage;

  float MaxSpeed() const { return maxSpeed; }
  float Acceleration = 0;
  float ExplosionDamage = 0;

  void UpdateWithLvl() override;
};

}  // namespace spacetd
