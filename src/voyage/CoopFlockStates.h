// The co-op voyage's flock states: enemy behaviours (animator state handlers, run on the master
// only) that steer by a flock profile around the moving shared ship and take its up axis.
// StateSimpleFlock flies with its nearest group members and fires at its own target;
// StateSoftFlock slows down as it nears its goal and never fires; StateSwarmFlock follows the
// group's head and fires at the group's target. FlockSidePlayer draws a ship to a point beside
// the shared ship that turns with it.
#pragma once
#include "enemies/FlockBehaviour.h"
#include "enemies/FlockProfile.h"

namespace spacetd {

class BotWeapon;

/// Turns a ship's forward smoothly toward `move` and flies it on by `speed` for a fixed step.
class CoopFlockBase : public FlockBehaviour {
 public:
  float agentSmoothTime = 10;
  bool useUpFromPlayer = false;
  engine::Ref<engine::Transform> player;
  engine::Ref<BotWeapon> weapon;

  void Init(engine::Animator& animator) override;
  void Load(const engine::JsonReader& reader) override;

 protected:
  void TurnAndMove(const engine::Vector3& wanted, float distance);
  engine::Vector3 Up() const;
};

class StateSimpleFlock : public CoopFlockBase {
  ENGINE_STATE_HANDLER(StateSimpleFlock)
 public:
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

class StateSoftFlock : public CoopFlockBase {
  ENGINE_STATE_HANDLER(StateSoftFlock)
 public:
  StateSoftFlock() {
    agentSmoothTime = 3;
    useUpFromPlayer = true;
  }
  float speedPower = 0;
  float sqrM = 0;
  float sqrAttackDist = 0;
  void Init(engine::Animator& animator) override;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  /// The speed for a move of squared length `sqrMove`: full beyond the ship's speed, else in
  /// proportion to it.
  static float SpeedFor(float sqrMove, float maxSpeed);
};

class StateSwarmFlock : public CoopFlockBase {
  ENGINE_STATE_HANDLER(StateSwarmFlock)
 public:
  StateSwarmFlock() { useUpFromPlayer = true; }
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

class FlockSidePlayer : public FlockProfile {
 public:
  float sideDistance = 60, forwardDistance = 60, powerDistance = 60, randomLength = 60;
  float randomDownHeight = -10, randomUpHeight = 30, randomWidth = 20;
  float randValue = 1;

  void Initialize(engine::Transform& agent, FlockBehaviour& flockBehaviour) override;
  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& flockBehaviour) override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
