// NetApproach: a warp-gate ship flies toward the match's station, weaving: every few seconds it
// picks a waypoint on the line to the station turned by a random pitch and yaw. Inside its drawn
// distance of the station it hands over to its finish bool (the strafing state by default).
#pragma once
#include "core/Timer.h"
#include "enemies/EnemyState.h"

namespace spacetd {

class NetApproach : public EnemyState<> {
  ENGINE_STATE_HANDLER(NetApproach)
 public:
  NetApproach() : EnemyState("isApproaching", "isFlyingPong") {}

  float minDistance = 130;
  float addRandomDist = 30;
  float randomAngle = 15;  ///< degrees either way, pitch and yaw
  float minTime = 3, maxTime = 6;

  engine::Vector3 stationPosition{0, 0, 0};
  engine::Vector3 targetPosition{0, 0, 0};
  float sqrMinDist = 0;
  float minDist = 0;
  Timer timer;

  /// The station of the match hub (the origin without one).
  static engine::Vector3 StationPosition();
  void PickWaypoint();

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
