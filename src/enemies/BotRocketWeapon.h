// BotRocketWeapon: an enemy rocket launcher. It fires at the ship's rocket range with the ship's
// rocket damage; each rocket homes on the ship's target.
#pragma once
#include "enemies/BotWeapon.h"

namespace spacetd {

class ZRocket;

class BotRocketWeapon : public BotWeapon {
  ENGINE_COMPONENT(BotRocketWeapon)
 public:
  float turningSpeed = 90;  ///< rocket turning, degrees per second
  engine::Ref<ZRocket> rocket;

  void InitWeapon() override;
  void CreateAmmo(const engine::Vector3& position) override;

  /// Hands a launched rocket its turning speed and the ship's target.
  static void Aim(ZRocket& launched, float turning, const SpaceShip* owner);
};

}  // namespace spacetd
