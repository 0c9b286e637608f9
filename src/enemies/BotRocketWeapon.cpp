// BotRocketWeapon.
#include "enemies/BotRocketWeapon.h"

#include "core/ZRocket.h"
#include "enemies/SpaceShip.h"
#include "platform/math/Random.h"

namespace spacetd {

// Swaps the gun's damage and range for the ship's rocket values, then launches homing rockets
// through the inherited firing steps. The base call comes first because it writes the gun values
// at every enable.
void BotRocketWeapon::InitWeapon() {
  BotWeapon::InitWeapon();
  if (SpaceShip* owner = ship()) {
    damage = owner->RocketDamage;
    attackDistance = owner->attackRocketDistance;
  }
}

void BotRocketWeapon::Aim(ZRocket& launched, float turning, const SpaceShip* owner) {
  launched.torque = turning;
  launched.target = owner ? owner->target : engine::Ref<engine::Transform>();
}

void BotRocketWeapon::CreateAmmo(const engine::Vector3& position) {
  ZBullet* bullet = TakeProjectile(false);
  auto* launched = dynamic_cast<ZRocket*>(bullet);
  if (!launched) return;
  // No spread: the roll only turns the rocket's look.
  engine::Quaternion rotation = transform()->rotation() * engine::Quat::Euler(0, 0, engine::Random::Range(0.0f, 360.0f));
  // The target and turning speed go in before Launch, which activates the rocket. A pooled rocket
  // may still hold those of its last flight.
  Aim(*launched, turningSpeed, ship());
  rocket = launched;
  Launch(*launched, position, rotation);
}

}  // namespace spacetd
