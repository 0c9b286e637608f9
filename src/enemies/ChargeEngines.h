// ChargeEngines: a suicider's engine charge before its run: a countdown with a visible glow.
#pragma once
#include "core/Timer.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class ChargeEngines : public engine::Component {
  ENGINE_COMPONENT(ChargeEngines)
 public:
  ::engine::Ref<::engine::GameObject> engine;  ///< the glow, shown while charging
  float chargeTime = 10;
  Timer timer;

  void StartCharge();
  /// Hides the glow once the charge is done.
  void EngineCheck();
  /// Whether the charge is done (a charge never started is); hides the glow when it is.
  bool Charged();

  void OnEnable() override;
};

}  // namespace spacetd
