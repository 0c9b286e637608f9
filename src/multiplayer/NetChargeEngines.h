// NetChargeEngines: a warp-gate suicide ship charges its engines as any suicider does, turned
// toward the target it had when it first charged, and marks its ship record as charging, so every
// mirror charges too. Once charged it hands over to the suicide run.
#pragma once
#include "enemies/ChargeEnginesBehaviour.h"

namespace spacetd {

class NetShip;

class NetChargeEngines : public ChargeEnginesBehaviour {
  ENGINE_STATE_HANDLER(NetChargeEngines)
 public:
  engine::Ref<NetShip> netShip;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;

 protected:
  void FirstEntry() override;
};

}  // namespace spacetd
