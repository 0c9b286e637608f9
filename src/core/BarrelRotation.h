// BarrelRotation: spins a rotary barrel cluster up while its gun fires and throttles the gun's
// rate to the spin, so the gun starts at a tenth of its rate and reaches full rate at full spin.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class ZWeaponProjectile;

class BarrelRotation : public engine::Component {
  ENGINE_COMPONENT(BarrelRotation)
 public:
  float acceleration = 180;  ///< degrees per second squared
  float deceleration = 90;
  int barrels = 3;
  engine::Vector3 localRotationAxis{0, 1, 0};
  float rotationSpeed = 0;  ///< degrees per second
  float maxRotation = 1;
  float k = 0;              ///< degrees per barrel

  ZWeaponProjectile* weapon() const;

  void Awake() override;
  void FixedUpdate() override;

 private:
  engine::Ref<ZWeaponProjectile> weapon_;
};

/// Turns a further part at its master's spin.
class SlaveRotation : public engine::Component {
  ENGINE_COMPONENT(SlaveRotation)
 public:
  engine::Ref<BarrelRotation> masterRotation;
  engine::Vector3 localRotationAxis{0, 1, 0};

  void FixedUpdate() override;
};

}  // namespace spacetd
