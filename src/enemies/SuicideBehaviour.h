// SuicideBehaviour: the suicider's run: once its nose is on the target it builds up thrust toward
// its top speed; whenever the nose drifts off, the build-up starts again from nothing. It rams
// until it dies. An end state.
#pragma once
#include "enemies/EnemyState.h"
#include "enemies/SuicideShip.h"

namespace spacetd {

class SuicideBehaviour : public EnemyState<SuicideShip> {
  ENGINE_STATE_HANDLER(SuicideBehaviour)
 public:
  SuicideBehaviour() : EnemyState("isSuiciding", "") {}

  /// The heading factor (|forward . direction|) below which the nose counts as off the target.
  float minAngleFactor = 0.99f;

  float accSpeed = 0;
  float currentSpeed = 0;
  engine::Vector3 targetPosition{0, 0, 0};
  engine::Vector3 vDir{0, 0, 0};
  float speedFactor = 0;
  bool accelerating = false;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
