// BotMultiWeapon: an enemy gun with several barrels fired in turn, from the last spawn point down
// to the first, each volley starting `fireDelay` after the previous one began.
#pragma once
#include <vector>

#include "enemies/BotWeapon.h"

namespace spacetd {

class BotMultiWeapon : public BotWeapon {
  ENGINE_COMPONENT(BotMultiWeapon)
 public:
  std::vector<engine::Ref<engine::Transform>> bulletSpawns;
  /// 1 spreads a volley evenly over `fireDelay`; less fires the barrels closer together.
  float barrelDelayFactor = 1;

  void InitWeapon() override;
  void Shoot() override;

  float barrelFireDelay() const { return barrelFireDelay_; }
  int barrelLeft() const { return barrelLeft_; }

 private:
  float barrelFireDelay_ = 0;
  float fireTime_ = 0;
  float reload_ = 0;
  int barrelCount_ = 0;
  int barrelLeft_ = 0;
};

}  // namespace spacetd
