// The kinds of turret weapon and their roles in a match, and the records their events carry.
#pragma once
#include <cstdint>

#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace spacetd {

enum class EWeaponType : uint8_t { None = 0, Projectile = 1, Laser = 2, Rocket = 3 };

/// A weapon's role in a match: local play, the master that fires and registers projectiles,
/// or another peer's mirror that fires none.
enum class EWeaponNet : uint8_t { None = 0, Master = 1, Client = 2 };

struct WeaponShootedArgs {
  int BarrelIndex = 0;
  float FireDelay = 0;
};

struct WeaponOverheatArgs {
  /// Seconds until the weapon fires again.
  float CoolingTime = 0;
};

/// One muzzle's barrel kick.
struct RecoilData {
  engine::Ref<engine::Transform> barrel;  ///< the muzzle's parent, which moves
  float time = 0;                         ///< recoil time left
  float z = 0;                            ///< the barrel's local depth at rest
  engine::Vector3 v{0, 0, 0};             ///< the barrel's current local position
};

}  // namespace spacetd
