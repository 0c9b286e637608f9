// ChaseBehaviour: an attack run at the ship's target, aiming a little off now and then and
// firing, until the ship is within a drawn distance; then it hands over to the finish bool.
#pragma once
#include "core/Timer.h"
#include "enemies/EnemyState.h"

namespace spacetd {

class ChaseBehaviour : public EnemyState<> {
  ENGINE_STATE_HANDLER(ChaseBehaviour)
 public:
  ChaseBehaviour() : EnemyState("isChasing", "isFlyingBack") {}

  float minDist = 40;
  float addRandomDist = 20;
  float randomAngle = 10;
  float minFlyTime = 3, maxFlyTime = 5;

  float minSqrDist = 0;
  engine::Vector3 distV{0, 0, 0};
  engine::Quaternion randRot = engine::Quat::Identity;
  Timer timer;
  engine::Ref<engine::Transform> target;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 protected:
  void FirstEntry() override { target = ship()->target.Get(); }

 private:
  void NewAim();
};

}  // namespace spacetd
