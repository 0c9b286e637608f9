// FlyPongBehaviour: fly from side to side in front of the station, firing, until another state's
// bool is set; it has no goal of its own.
#pragma once
#include "enemies/EnemyState.h"

namespace spacetd {

class FlyPongBehaviour : public EnemyState<> {
  ENGINE_STATE_HANDLER(FlyPongBehaviour)
 public:
  /// Within this distance (squared) of its side point the ship turns to the other side.
  static constexpr float kSqrArriveDistance = 225;

  FlyPongBehaviour() : EnemyState("isFlyingPong", "") {}

  float depthDistance = 120;
  float pongDistance = 150;  ///< between the two sides
  float pongHeight = 15;
  float pongRadius = 30;     ///< random spread of each side point
  bool fixedShipHeight = true;  ///< keep the height the ship came in at

  engine::Vector3 targetPosition{0, 0, 0};
  bool leftDir = false;
  float shipHeight = 0;
  engine::Vector3 vDir{0, 0, 0};
  float speedFactor = 0;

  /// Draws the next side point.
  virtual void GetTargetPos();

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 protected:
  void FirstEntry() override;
};

}  // namespace spacetd
