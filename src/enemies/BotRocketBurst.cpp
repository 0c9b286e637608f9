// BotRocketBurst.
#include "enemies/BotRocketBurst.h"

#include "core/ZRocket.h"
#include "enemies/BotRocketWeapon.h"
#include "platform/math/Random.h"

namespace spacetd {

void BotRocketBurst::CreateAmmo(const engine::Vector3& position) {
  auto* launched = dynamic_cast<ZRocket*>(TakeProjectile(true));
  if (!launched) return;
  // The head's rotation, not the barrel's: the rocket climbs to its target by itself.
  engine::Quaternion rotation = transform()->rotation() * engine::Quat::Euler(0, 0, engine::Random::Range(0.0f, 360.0f));
  BotRocketWeapon::Aim(*launched, turningSpeed, ship());
  rocket = launched;
  Launch(*launched, position, rotation);
}

}  // namespace spacetd
