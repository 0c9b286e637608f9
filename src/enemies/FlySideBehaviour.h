// FlySideBehaviour: a carrier crosses in front of the station to a point half the width off to
// one side, the other side than its last crossing, launching ships and firing on the way when
// allowed; past the point it hands over to the finish bool. The side is kept in the animator's
// integer parameter, which outlives the state.
#pragma once
#include <string>

#include "enemies/CarrierShip.h"
#include "enemies/EnemyState.h"

namespace spacetd {

class FlySideBehaviour : public EnemyState<CarrierShip> {
  ENGINE_STATE_HANDLER(FlySideBehaviour)
 public:
  FlySideBehaviour() : EnemyState("isFlyingSide", "isRetiring") {}

  std::string switchState = "dirSwitch";
  float widthDistance = 100;
  float angle = 10;
  float speedFactor = 1;
  bool allowFire = false;
  bool allowLaunchShips = false;

  engine::Quaternion qDir = engine::Quat::Identity;
  int dirSwitch = 0;
  engine::Vector3 target{0, 0, 0};

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
