// SmartOnCollision: makes a ship a rammer. When it touches something on its hit layers it dies
// on the spot (a wreck, but no bounty) and, when that thing is on its damage layers and has a
// health, deals it the ship's whole hull as a hit. The player's modular ship routes such a hit to
// the module whose collider was struck.
#pragma once
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class SpaceShip;
class ZHealth;

class SmartOnCollision : public engine::Component {
  ENGINE_COMPONENT(SmartOnCollision)
 public:
  uint32_t hitLayer = 1u;     ///< collisions that count
  uint32_t damageLayer = 1u;  ///< collisions that do damage
  engine::Ref<SpaceShip> ship;
  /// The health hit last (scratch).
  engine::Ref<ZHealth> player;
  /// Rams this life, and what each dealt (read by tests and traces).
  int rams = 0;
  float lastDamage = 0;

  void OnEnable() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace spacetd
