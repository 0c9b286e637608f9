// The steering states of the second campaign's enemy ships, whose target is a module of the
// player's moving modular ship: SmartBehaviour keeps a flock member in formation by its profile
// (the group's head leaves for the group's current action) and fires; SmartChaseBehaviour runs at the target module along a slightly
// randomised line, firing, until close, then hands over to its finish bool; StateCruiserC2 keeps
// station beside the player's ship, wandering around a random post and flying along with the
// ship when near. Campaign2Assets registers them (and the campaign's flock profiles) by name.
#pragma once
#include "campaign2/SmartShip.h"
#include "core/Timer.h"
#include "enemies/EnemyState.h"
#include "enemies/FlockBehaviour.h"
#include "enemies/FlockProfile.h"

namespace spacetd {

class ShipModule;

/// A flock follower: steers by its flock profile among its neighbours in the group, avoids
/// obstacles when asked to and fires its first weapon at the group's target. The group's head
/// instead sets the bool of the group's last action (or the default one) and flies straight on.
class SmartBehaviour : public EnemyState<SmartShip> {
  ENGINE_STATE_HANDLER(SmartBehaviour)
 public:
  SmartBehaviour() : EnemyState("", "") {}

  FlockProfile* behaviour = nullptr;
  float driveFactor = 10, proximity = 15;
  int boidDepth = 2;
  std::string onDefaultAction = "isChasing";
  bool avoidCollisions = false;
  float checkDelay = 0.2f, checkRadius = 10;
  uint32_t checkLayers = 0;
  engine::Vector3 avoidance{0, 0, 0}, move{0, 0, 0};
  Timer checkTimer;
  /// Obstacle queries made this life (read by tests).
  int queries = 0;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 private:
  /// What the profiles read of a flocking behaviour (neighbour radius, group, speed).
  std::shared_ptr<FlockBehaviour> slots_;
  std::vector<engine::Transform*> listBoids_;
};

class SmartChaseBehaviour : public EnemyState<SmartShip> {
  ENGINE_STATE_HANDLER(SmartChaseBehaviour)
 public:
  SmartChaseBehaviour() : EnemyState("isChasing", "isFlyingBack") {}

  float speedFactor = 0.99f;
  float minDist = 50;
  float randomAngle = 10;
  float minFlyTime = 3, maxFlyTime = 5;
  float checkDelay = 0.2f, checkRadius = 10, checkFactor = 0;
  uint32_t checkLayers = 0;
  engine::Ref<engine::Transform> target;
  engine::Vector3 avoidance{0, 0, 0};
  Timer timer;
  engine::Vector3 rotV{0, 0, 1};
  Timer timer2;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 private:
  void DrawLine();
};

class StateCruiserC2 : public EnemyState<SmartShip> {
  ENGINE_STATE_HANDLER(StateCruiserC2)
 public:
  StateCruiserC2() : EnemyState("", "") {}

  float rotationTime = 10, moveFactor = 0.5f;
  float maxSideAngle = 30, maxUpAngle = 20, maxDownAngle = 10;
  float minDistance = 100, maxDistance = 150;
  float minWanderDelay = 3, maxWanderDelay = 5, wanderRadius = 20;
  float maxPlayerDirection = 0.9f;
  float minSyncDistance = 100, maxSyncDistance = 200;
  float minSpeedDistance = 120;
  float checkDelay = 0.2f, checkRadius = 10;
  uint32_t checkLayers = 0;

  int floatSide = 1;
  engine::Vector3 avoidance{0, 0, 0};
  engine::Vector3 localPosition{0, 0, 0}, defaultPosition{0, 0, 0}, forwardSpeed{0, 0, 0};
  float syncValue = 0;
  engine::Ref<ShipModule> module;
  Timer wanderTimer, checkTimer;

  /// The alignment weight at a squared distance from the player's ship.
  float SyncValue(float sqrDistance) const;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;
};

/// Profile-driven flight that speeds up with distance from the player's ship, retargets
/// destroyed modules and removes the ship beyond 1500 units.
class SmartBehaviour2 : public EnemyState<SmartShip> {
  ENGINE_STATE_HANDLER(SmartBehaviour2)
 public:
  SmartBehaviour2() : EnemyState("", "") {}
  static constexpr float kRemoveSqrDistance = 1500.0f * 1500.0f;

  FlockProfile* behaviour = nullptr;
  bool initTarget = true, trackTarget = true;
  float minSpeedDistance = 100;
  float checkDelay = 0.2f, collisionFactor = 2, checkRadius = 10;
  uint32_t checkLayers = 0;
  float f = 0;
  engine::Ref<ShipModule> module;
  engine::Vector3 avoidance{0, 0, 0};
  Timer checkTimer;

  /// The flight speed at a squared distance from the player's ship: up to 4 times the ship's.
  float SpeedAt(float sqrDistance) const;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 private:
  /// Holds the profile's per-ship slots (the random-forward timer and direction).
  std::shared_ptr<FlockBehaviour> slots_;
};

/// The worm's attack: approach a random module, climb to an attack angle above it, dive until
/// the contact ray touches the ship, cling there firing while the head wobbles, then after a
/// time limit flee and remove itself far away.
class StateWormC2 : public EnemyState<SmartWorm> {
  ENGINE_STATE_HANDLER(StateWormC2)
 public:
  StateWormC2() : EnemyState("", "") {}

  float checkDelay = 0.2f, checkRadius = 10;
  uint32_t checkLayers = 0, attackLayers = 0;
  float avoidMultiplier = 5, targetMultiplier = 1;
  float randomAngle = 20, minRandomTime = 1, maxRandomTime = 3;
  float minDistUp = 100, minUpAngle = 45, maxUpAngle = 70;
  float attackTime = 1, disableDistance = 250, scaredDelay = 30;

  int stateIndex = 0;
  engine::Vector3 avoidance{0, 0, 0}, result{0, 0, 0}, dir{0, 0, 0};
  engine::Quaternion rRotation = engine::Quat::Identity;
  engine::Vector3 localHit{0, 0, 0}, localNormal{0, 0, 1};
  float upAngle = 0;
  Timer collisionTimer, dirTimer, scaredTimer;
  engine::Ref<ShipModule> targetModule;
  bool queried = false;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 private:
  void Query(uint32_t layers);
  void CalcDirection();
  engine::Quaternion RandomTilt();
  void TurnAndFly();
  std::vector<engine::Collider*> obstacles_;
};

engine::Vector3 Avoidance(const engine::Vector3& at, float radius, uint32_t layers, const engine::Rigidbody* own);
/// The same push, counting only colliders that are neither `ownCollider` nor on a member of
/// `group` (a chase leaves its wingmen alone).
engine::Vector3 AvoidanceOutsideGroup(const engine::Vector3& at, float radius, uint32_t layers,
                                      const engine::Collider* ownCollider, const FlockGroup* group);

class Campaign2Assets {
 public:
  static void Register();
};

}  // namespace spacetd
