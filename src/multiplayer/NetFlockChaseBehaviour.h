// NetFlockChaseBehaviour: a warp-gate flock's attack run at the group's target, aiming a little
// off now and then and firing while the target is within its weapon's angle, until it is close;
// then it hands over to its finish bool (the fly-back).
#pragma once
#include "enemies/FlockChaseBehaviour.h"

namespace spacetd {

class BotWeapon;

class NetFlockChaseBehaviour : public FlockChaseBehaviour {
  ENGINE_STATE_HANDLER(NetFlockChaseBehaviour)
 public:
  engine::Ref<BotWeapon> weapon;
  engine::Ref<engine::Transform> target;

  void Init(engine::Animator& animator) override;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

}  // namespace spacetd
