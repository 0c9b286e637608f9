// WormBehavior: flies the worm in one state with five stages: approach a target point of the hull
// it hunts, climb into a band of angles above it, close in until the mouth's latch ray touches the
// hull, cling to that spot and bite (which lets the mouth beam fire), and flee once scared until
// far enough away to leave the scene. It moves the worm's transform itself, not through forces.
#pragma once
#include <string>
#include <vector>

#include "core/Timer.h"
#include "enemies/EnemyState.h"
#include "enemies/WormShip.h"

namespace spacetd {

class WormBehavior : public EnemyState<WormShip> {
  ENGINE_STATE_HANDLER(WormBehavior)
 public:
  WormBehavior() : EnemyState("isWorm", "") {}

  enum EStage { Approach = 0, Climb = 1, CloseIn = 2, Bite = 3, Flee = 4 };

  float checkDelay = 0.2f;
  float checkRadius = 10;
  uint32_t checkLayers = 0;
  uint32_t attackLayers = 0;
  float avoidMultiplier = 5;
  float targetMultiplier = 1;
  float maxZAngle = 360;
  float randomAngle = 20;
  float minRandomTime = 1, maxRandomTime = 3;
  float minDistUp = 100;
  float minUpAngle = 45, maxUpAngle = 70;
  float attackTime = 1;
  float disableDistance = 250;
  float scaredDelay = 30;

  engine::Ref<engine::Transform> targetTransform;
  engine::Ref<engine::Transform> playerShip;
  std::vector<engine::Ref<engine::Collider>> arrayObstacles;
  int stateIndex = Approach;
  Timer timer, randomTimer, scaredTimer;
  engine::Vector3 avoidance{0, 0, 0}, result{0, 0, 0}, dir{0, 0, 0};
  engine::Quaternion targetRotation{1, 0, 0, 0}, rRotation{1, 0, 0, 0};
  float upAngle = 0;
  float sqrDistUp = 0, sqrDistDisable = 0;
  engine::Vector3 localHit{0, 0, 0}, localNormal{0, 0, 0};

  /// The latch point and the inward normal in the world, from the hull's frame.
  engine::Vector3 LatchPoint() const;
  engine::Vector3 LatchNormal() const;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 private:
  /// Runs the obstacle check when its timer is out; true when it ran.
  bool CheckObstacles(uint32_t layers);
  void Avoidance();
  void RandomWobble();
  void Fly(const engine::Vector3& steering);
  engine::Vector3 ToTarget() const;
};

}  // namespace spacetd
