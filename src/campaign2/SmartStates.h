// The steering states of the second campaign's enemy ships, whose target is a module of the
// player's moving modular ship: SmartChaseBehaviour runs at the target module along a slightly
// randomised line, firing, until close, then hands over to its finish bool; StateCruiserC2 keeps
// station beside the player's ship, wandering around a random post and flying along with the
// ship when near. Campaign2Assets registers them (and the campaign's flock profiles) by name.
#pragma once
#include "campaign2/SmartShip.h"
#include "core/Timer.h"
#include "enemies/EnemyState.h"

namespace spacetd {

class ShipModule;

class SmartChaseBehaviour : public EnemyState<SmartShip> {
  ENGINE_STATE_HANDLER(SmartChaseBehaviour)
 public:
  SmartChaseBehaviour() : EnemyState("isChasing", "isFlyingBack") {}

  float speedFactor = 0.99f;
  float minDist = 50;
  float randomAngle = 10;
  float minFlyTime = 3, maxFlyTime = 5;
  engine::Ref<engine::Transform> target;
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
  float checkDelay = 0.2f;

  int floatSide = 1;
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

class Campaign2Assets {
 public:
  static void Register();
};

}  // namespace spacetd
