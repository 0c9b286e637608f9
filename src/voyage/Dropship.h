// StateDropship: the flight of a rescue dropship, an animator state that runs on the master only
// (the other peers see the ship's replica). The dropship leaves its dock along the dock's path,
// cruises to a waiting point in front of the other carrier while it keeps clear of obstacles,
// asks for the nearest free dock once a second, flies in along that dock's path, reports that it
// has docked, waits three seconds and flies back the other way. The carriers move, so each step
// it adds the shared ship's displacement of that step to its own movement.
//
//   0 leaving -> 1 cruising -> 2 approaching -> 3 docking -> 4 docked -> 5 waiting -> 0 ...
//
// A carrier that refuses undocking (checkExit set, undocking not allowed) keeps the dropship in
// state 4: it is switched off there, out of sight, and its docks are freed.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Timer.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Math.h"

namespace spacetd {

class DockData;
class ShipDock;
class ShipDocker;
class SpaceShip;

class StateDropship : public engine::StateMachineBehaviour {
  ENGINE_STATE_HANDLER(StateDropship)
 public:
  enum EStage : int { Leaving = 0, Cruising = 1, Approaching = 2, Docking = 3, Docked = 4, Waiting = 5 };
  /// Within this many units a path point counts as reached.
  static constexpr float kReachDistance = 2;
  static constexpr float kRequestInterval = 1;
  static constexpr float kDockedWait = 3;

  // [SECTION] Designer data
  float checkDelay = 0.2f;
  float checkRadius = 10;
  uint32_t checkLayers = 0;
  float avoidMultiplier = 5;
  float targetMultiplier = 1;
  float moveTime = 0.5f;
  float rotationTime = 3;
  float slowDistance = 20;
  float minSpeed = 0.2f;

  // [SECTION] Run-time
  engine::Ref<engine::Transform> body;
  engine::Ref<engine::GameObject> self;
  engine::Ref<SpaceShip> ship;
  float maxSpeed = 0, curSpeed = 0, sqrDist = 0, MaxTurn = 0;
  std::vector<engine::Transform*> obstacles;
  float obstacleTimer = 0;
  engine::Vector3 avoidance{0, 0, 0}, result{0, 0, 0}, dir{0, 0, 0};
  float targetTimer = 0, requestTimer = 0;
  engine::Vector3 forwardSpeed{0, 0, 0};
  engine::Vector3 forwardV{0, 0, 1}, upV{0, 1, 0};
  engine::Ref<ShipDocker> docker;
  DockData* exitDock = nullptr;
  DockData* enterDock = nullptr;
  engine::Ref<ShipDock> toDock;
  int pointIndex = 1;
  int stateIndex = Leaving;
  bool bound = false;

  /// Entering the state: binds the ship's parts the first time, then starts at the docker's exit dock.
  void Enter(engine::GameObject& object);
  /// One fixed step of `dt` seconds; `carrierStep` is the shared ship's displacement in it.
  void Step(float dt, const engine::Vector3& carrierStep);

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 private:
  void MoveTowards(const engine::Vector3& wanted, float dt, const engine::Vector3& carrierStep);
  void TurnTowards(const engine::Vector3& direction, const engine::Vector3& up, float dt);
  engine::Vector3 SlowVelocity(const engine::Vector3& target) const;
  void Avoid(float dt);
  bool Reached(const engine::Vector3& point) const;
  engine::Vector3 CarrierUp(ShipDock* carrier) const;
};

}  // namespace spacetd
