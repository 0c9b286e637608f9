// Station: stand-in for the player's station until its upgrades, regeneration and death
// explosions land: a health that the enemies attack.
#pragma once
#include "core/ZHealth.h"

namespace spacetd {

struct PlayerState;

class Station : public ZHealth {
  ENGINE_COMPONENT(Station)
 public:
  /// The base regeneration a survival difficulty gives.
  void InitMinRegen(float value) { minRegen_ = value; }
  void LoadDataFromState(const PlayerState& state) { (void)state; }
  float minRegen() const { return minRegen_; }

 private:
  float minRegen_ = 0;
};

}  // namespace spacetd
