// HoldBehaviour: fly to a random point in an area in front of the station, settle there
// broadside with the turrets free to fire, and fly back when pushed too far off. An end state.
#pragma once
#include "enemies/EnemyState.h"

namespace spacetd {

class HoldBehaviour : public EnemyState<> {
  ENGINE_STATE_HANDLER(HoldBehaviour)
 public:
  /// A moving ship settles within 5 units of its point ...
  static constexpr float kSqrSettleDistance = 25;
  /// ... and a holding one moves again only once more than 20 units off.
  static constexpr float kSqrDriftDistance = 400;

  HoldBehaviour() : EnemyState("isHolding", "") {}

  float depthDistance = 140;
  float heightDistance = 30;
  float depthArea = 20;
  float widthArea = 200;
  float heightArea = 80;
  bool useSpeedSlow = true;  ///< slow down on the last stretch
  float speedSlowDistance = 15;
  float minSpeedFactor = 0.1f;

  engine::Quaternion qDir = engine::Quat::Identity;
  engine::Vector3 vDir{0, 0, 0};
  float speedFactor = 0;
  float sqrSlowDistance = 0;
  float sqrDist = 0;
  engine::Vector3 targetPosition{0, 0, 0};
  bool holdPosition = false;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 protected:
  void FirstEntry() override { sqrSlowDistance = speedSlowDistance * speedSlowDistance; }

 private:
  void MoveToPoint(SpaceShip& own);
  void Hold(SpaceShip& own);
};

}  // namespace spacetd
