// FlockChaseBehaviour: the flock head's attack run at the group's target, aiming a little off
// now and then and firing, until it is close; then it hands over to its finish bool. Each new run
// picks a new target for the whole group and records itself as the group's last action.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/Timer.h"
#include "enemies/ShipParts.h"
#include "platform/anim/StateMachineBehaviour.h"

namespace spacetd {

class FlockGroup;

class FlockChaseBehaviour : public engine::StateMachineBehaviour {
  ENGINE_STATE_HANDLER(FlockChaseBehaviour)
 public:
  float speedFactor = 0.8f;  ///< share of the ship's Speed flown
  float minDist = 40;        ///< distance to the target at which the run ends
  float addRandomDist = 20;  ///< spread of that distance
  float randomAngle = 10;    ///< spread of the aim, degrees
  float minFlyTime = 3, maxFlyTime = 5;  ///< seconds between aim changes
  std::string onExitDeactivate = "isChasing";
  std::string onFinishActivate = "isFlyingBack";

  float minSqrDist = 0;
  float maxSpeed = 0;
  float maxTurn = 0;
  engine::Vector3 distV{0, 0, 0};
  engine::Quaternion randRot = engine::Quat::Identity;
  Timer timer;
  std::shared_ptr<FlockGroup> group;
  std::vector<engine::Ref<engine::Transform>> targets;

  SpaceShip* ship() const { return parts_.ship.Get(); }
  /// Caches the ship's parts and the mode's targets, and settles the group's target.
  virtual void Init(engine::Animator& animator);

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 protected:
  /// The group's target, or the ship's own for a ship without a group.
  engine::Transform* ChaseTarget() const;
  void NewAim();

  ShipParts<> parts_;
};

}  // namespace spacetd
