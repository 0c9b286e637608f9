// FlockFlyBackBehaviour: the flock head's turn-away after a run: it flies off along a heading
// drawn from the target's own rotation (shared by the group, so a new head keeps it) until it is
// far enough, then hands back to its finish bool.
#pragma once
#include <memory>
#include <string>

#include "enemies/ShipParts.h"
#include "platform/anim/StateMachineBehaviour.h"

namespace spacetd {

class FlockGroup;

class FlockFlyBackBehaviour : public engine::StateMachineBehaviour {
  ENGINE_STATE_HANDLER(FlockFlyBackBehaviour)
 public:
  float speedFactor = 0.8f;
  float maxUpAngle = 90, maxDownAngle = 20, maxSideAngle = 60;  ///< range of the turn-away, degrees
  float maxDist = 150;  ///< distance from the target at which the turn-away ends
  float addRandomDist = 20;
  bool doShoot = false;
  float randomAngle = 10;
  std::string onExitDeactivate = "isFlyingBack";
  std::string onFinishActivate = "isChasing";

  float maxSqrDist = 0;
  float maxSpeed = 0;
  float maxTurn = 0;
  engine::Vector3 distV{0, 0, 0};
  engine::Quaternion randRot = engine::Quat::Identity;
  engine::Quaternion mainRot = engine::Quat::Identity;
  std::shared_ptr<FlockGroup> group;

  SpaceShip* ship() const { return parts_.ship.Get(); }

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 private:
  engine::Transform* Target() const;
  ShipParts<> parts_;
};

}  // namespace spacetd
