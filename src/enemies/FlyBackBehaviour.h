// FlyBackBehaviour: the turn-away after a run: fly off along a heading drawn from the target's
// own rotation until far enough, then hand back to the finish bool. It does not fire.
#pragma once
#include "core/Timer.h"
#include "enemies/EnemyState.h"

namespace spacetd {

class FlyBackBehaviour : public EnemyState<> {
  ENGINE_STATE_HANDLER(FlyBackBehaviour)
 public:
  FlyBackBehaviour() : EnemyState("isFlyingBack", "isChasing") {}

  float maxUpAngle = 90, maxDownAngle = 20, maxSideAngle = 60;
  float maxDist = 150;
  float addRandomDist = 20;
  float randomAngle = 10;
  float minFlyTime = 3, maxFlyTime = 5;

  float maxSqrDist = 0;
  engine::Vector3 distV{0, 0, 0};
  engine::Quaternion randRot = engine::Quat::Identity;
  engine::Quaternion mainRot = engine::Quat::Identity;
  Timer timer;
  engine::Ref<engine::Transform> target;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 protected:
  void FirstEntry() override { target = ship()->target.Get(); }

 private:
  void NewHeading();
};

}  // namespace spacetd
