// RotateSideBehaviour: turn broadside to the target, side at random, and fire with the turrets
// free to fire. An end state; the turrets stay free after it.
#pragma once
#include "enemies/EnemyState.h"

namespace spacetd {

class RotateSideBehaviour : public EnemyState<> {
  ENGINE_STATE_HANDLER(RotateSideBehaviour)
 public:
  RotateSideBehaviour() : EnemyState("isHolding", "") {}

  engine::Quaternion qDir = engine::Quat::Identity;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override { LoadBools(reader); }
};

}  // namespace spacetd
