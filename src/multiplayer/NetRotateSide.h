// NetRotateSide: a warp-gate ship holds where it is and turns broadside to its target (left or
// right at random) as any holding ship does, reports itself firing, and fires its ready weapons.
#pragma once
#include "enemies/RotateSideBehaviour.h"

namespace spacetd {

class NetRotateSide : public RotateSideBehaviour {
  ENGINE_STATE_HANDLER(NetRotateSide)
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

}  // namespace spacetd
