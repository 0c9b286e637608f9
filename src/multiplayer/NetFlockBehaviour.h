// NetFlockBehaviour: the flocking state of a warp-gate fighter. The flock's head leaves at once for
// the group's last action (or the default one) and never fires; every other member keeps its
// place by the flock profile and fires when the point its ship aimed at on entering lies within
// its weapon's angle. The firing flag goes into the ship list, so the mirrors fire too.
#pragma once
#include "enemies/FlockBehaviour.h"

namespace spacetd {

class BotWeapon;

class NetFlockBehaviour : public FlockBehaviour {
  ENGINE_STATE_HANDLER(NetFlockBehaviour)
 public:
  engine::Ref<BotWeapon> weapon;
  engine::Vector3 targetPosition{0, 0, 0};

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

}  // namespace spacetd
