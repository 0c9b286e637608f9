// ApproachBehaviour: fly in toward the station until the ship's depth is below a drawn distance,
// then hand over to the finish bool.
#pragma once
#include "enemies/EnemyState.h"

namespace spacetd {

class ZazuRotation;

class ApproachBehaviour : public EnemyState<> {
  ENGINE_STATE_HANDLER(ApproachBehaviour)
 public:
  ApproachBehaviour() : EnemyState("isApproaching", "isFlyingPong") {}

  float minDistance = 130;   ///< depth (z) at which the approach ends
  float addRandomValue = 0;  ///< spread of that depth
  float changeHeight = 0;    ///< height gained on the way

  engine::Quaternion qBack = engine::Quat::Identity;
  engine::Vector3 dir{0, 0, 0};
  float minDist = 0;
  /// A cube's turning core, switched back on for the approach.
  engine::Ref<ZazuRotation> zazuRotation;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 protected:
  void FirstEntry() override;
};

}  // namespace spacetd
