// RetireBehaviour: fly back out, away from the station, until the ship's depth is beyond
// `maxDistance`; then hand over to the finish bool.
#pragma once
#include "enemies/EnemyState.h"

namespace spacetd {

class RetireBehaviour : public EnemyState<> {
  ENGINE_STATE_HANDLER(RetireBehaviour)
 public:
  RetireBehaviour() : EnemyState("isRetiring", "isFlyingSide") {}

  float maxDistance = 220;
  float changeHeight = 0;

  engine::Quaternion qForward = engine::Quat::Identity;
  engine::Vector3 dir{0, 0, 0};

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
