// BotMultiWeapon.
#include "enemies/BotMultiWeapon.h"

#include "platform/engine/Time.h"

namespace spacetd {

// Fires one barrel per Shoot, the timer spacing the barrels and then the volleys. InitWeapon must
// set up the barrels before the base call, because that call binds the ship and a missing ship is
// what marks the first enable.
void BotMultiWeapon::InitWeapon() {
  if (!ship() && !bulletSpawns.empty()) {
    int count = static_cast<int>(bulletSpawns.size());
    barrelFireDelay_ = barrelDelayFactor * fireDelay / static_cast<float>(count);
    fireTime_ = reload_ = engine::Time::time();
    barrelCount_ = barrelLeft_ = count - 1;
  }
  BotWeapon::InitWeapon();
}

void BotMultiWeapon::Shoot() {
  // Without spawn points the gun fires from itself, as a plain gun.
  if (bulletSpawns.empty()) {
    BotWeapon::Shoot();
    return;
  }
  engine::Transform* spawn = bulletSpawns[static_cast<size_t>(barrelLeft_)].Get();
  engine::Vector3 position = spawn ? spawn->position() : transform()->position();
  CreateAmmo(position);
  PlayShotSound(position);
  float now = engine::Time::time();
  // Only a volley's first shot sets its end. With fireDelay 2, four barrels and factor 0.5, shots
  // fall at 0, 0.25, 0.5 and 0.75, and the last one waits 1.25.
  if (barrelLeft_ == barrelCount_) reload_ = now + fireDelay;
  --barrelLeft_;
  if (barrelLeft_ >= 0) {
    timerFire.Activate(barrelFireDelay_);
    return;
  }
  barrelLeft_ = barrelCount_;
  timerFire.Activate(engine::Mathf::Max(reload_ - now, barrelFireDelay_));
}

}  // namespace spacetd
