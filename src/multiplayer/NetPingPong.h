// NetPingPong: strafing runs in front of the station. Entering, the ship marks two end points half
// `pongDistance` to its left and right (across the line to the station, level), then flies from
// one to the other, each blurred by up to `pongRadius`, firing its ready weapons all along at a
// turret spot it picked.
#pragma once
#include "enemies/EnemyState.h"

namespace spacetd {

class NetPingPong : public EnemyState<> {
  ENGINE_STATE_HANDLER(NetPingPong)
 public:
  NetPingPong() : EnemyState("isFlyingPong", "") {}

  float pongDistance = 150;
  float pongRadius = 30;
  /// A destination nearer than this (15 units) counts as reached.
  static constexpr float kSqrArrive = 225;

  engine::Vector3 center{0, 0, 0};
  engine::Vector3 leftPoint{0, 0, 0}, rightPoint{0, 0, 0};
  engine::Vector3 destinationPosition{0, 0, 0};
  bool leftDir = false;

  void NextDestination();

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
