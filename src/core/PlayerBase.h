// PlayerBase: the scene's cooling source. Each fixed step it takes heat off the player's turret
// weapons at an upgradable rate.
#pragma once
#include "core/UpgradeAttr.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class PlayerBase : public engine::Component {
  ENGINE_COMPONENT(PlayerBase)
 public:
  /// Set in the match scene: cools the match's own turrets and raises OnCooling.
  bool NetMode = false;
  UpgradeAttr coolingRate;

  /// Heat removed per second, the divisor of the cooling time weapons report.
  static float coolingRateValue;
  /// Raised with the amount cooled this step (match mode only).
  static engine::Event<float> OnCooling;

  /// Takes the cooling rate; a rate not above 0 is reported, since the weapons would never cool.
  void Awake() override;
  void FixedUpdate() override;
};

}  // namespace spacetd
