// The cubes' behaviour states. The boss and the ordinary cubes move inside a box in front of the
// station in a four-stage loop: take the core over from its idle turning, turn it a quarter turn,
// act (the boss fires its charged laser; a cube only drifts and then pauses), drift along one
// axis. The charger state keeps a boss's charger or healer circling the boss.
#pragma once
#include "core/Timer.h"
#include "enemies/EnemyState.h"

namespace spacetd {

class BossLaserWeapon;
class ZazuBossChild;
class ZazuRotation;

/// What the boss and the cube loops share.
class ZazuCycleBehaviour : public EnemyState<> {
 public:
  float depthCenter = 150, widthDistance = 150, heightDistance = 30, depthDistance = 100;
  float moveTimeMin = 0.5f, moveTimeMax = 2;

  engine::Ref<ZazuRotation> zazuRotation;
  engine::Ref<engine::Transform> zazuTransform;
  engine::Quaternion nextRotation = engine::Quat::Identity, oldRotation = engine::Quat::Identity,
                     currentRotation = engine::Quat::Identity;
  engine::Vector3 force{0, 0, 0};
  float curFactor = 0;
  Timer timer;
  float rotationSpeed = 1;
  int stage = 0;
  float xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;

  void InitBorders();
  /// A unit step along a random axis: either way inside the box, back toward it outside.
  engine::Vector3 GetRandomVector();
  static engine::Quaternion GetRandomRotation();

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;

 protected:
  ZazuCycleBehaviour(float center, float height, float depth) : EnemyState("isZazu", "") {
    depthCenter = center;
    heightDistance = height;
    depthDistance = depth;
  }
  void FirstEntry() override;
  virtual float SpeedFactor() const { return 1; }
  void LoadBox(const engine::JsonReader& reader);
  /// Stage 0: false while the core is still busy with its own turn (the update ends there).
  bool TakeOverCore();
  /// Stage 1: true on the update the quarter turn is done.
  bool Turn();
  void WriteCore();
};

class ZazuBossBehaviour : public ZazuCycleBehaviour {
  ENGINE_STATE_HANDLER(ZazuBossBehaviour)
 public:
  ZazuBossBehaviour() : ZazuCycleBehaviour(150, 30, 100) {}

  float speedFactor = 0.5f;
  engine::Ref<BossLaserWeapon> laserWeapon;
  Timer timerShoot;
  float shootTime = 7;

  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;

 protected:
  void FirstEntry() override;
  float SpeedFactor() const override { return speedFactor; }
};

class ZazuRandomBehaviour : public ZazuCycleBehaviour {
  ENGINE_STATE_HANDLER(ZazuRandomBehaviour)
 public:
  ZazuRandomBehaviour() : ZazuCycleBehaviour(120, 15, 30) {}

  float minDelay = 1, maxDelay = 2;

  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;
};

class ZazuChargerBehaviour : public engine::StateMachineBehaviour {
  ENGINE_STATE_HANDLER(ZazuChargerBehaviour)
 public:
  float forceMultiplier = 10;
  float minDistance = 25, maxDistance = 30;
  float minAngleSpeed = 20, maxAngleSpeed = 30;
  float minFlyTime = 2, maxFlyTime = 4;
  float flyAngle = 40;

  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::Transform> transform;
  engine::Ref<ZazuBossChild> child;
  engine::Ref<engine::Transform> bossTransform;
  engine::Ref<engine::GameObject> bossObj;
  float dist = 0, angleSpeed = 0, angle = 0;
  Timer flyTimer;
  engine::Quaternion q = engine::Quat::Identity;
  engine::Vector3 vForward{0, 0, 1}, vAngleSpeed{0, 0, 0}, pos{0, 0, 0}, vAngles{0, 0, 0};

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
