// NetRotateSide: a warp-gate ship holds where it is and turns broadside to its target (left or
// right at random), firing its ready weapons.
#pragma once
#include "enemies/EnemyState.h"

namespace spacetd {

class NetRotateSide : public EnemyState<> {
  ENGINE_STATE_HANDLER(NetRotateSide)
 public:
  NetRotateSide() : EnemyState("isHolding", "") {}

  engine::Quaternion qDir = engine::Quat::Identity;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override { LoadBools(reader); }
};

}  // namespace spacetd
