// SmartBot: aims and fires a ship turret by itself. Until the priority-driven targeting lands it
// lets the turret's tracking system pick the nearest enemy; it copies the power split's damage
// factor to the weapon and, while its module is undamaged, cools the weapon at the power split's
// cooling rate.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class ShipModule;
class UpgradeTurret;

class SmartBot : public engine::Component {
  ENGINE_COMPONENT(SmartBot)
 public:
  engine::Ref<UpgradeTurret> turret;
  engine::Ref<ShipModule> module;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  void SetAiming(bool on);
};

}  // namespace spacetd
