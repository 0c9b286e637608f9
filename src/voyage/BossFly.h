// The boss's flight and the shared ship's glide beside it. AuroraBossFly, run by the master
// alone (the ship stream moves the boss for the others), flies the boss forward, drifts it back
// and forth along its axis, floats it about a little and now and then rolls it over. The
// shared ship rides a point on the boss: SimpleSlide eases it toward that point and turns it
// between its heading and the boss's.
#pragma once
#include "core/Timer.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class AuroraBossShip;

class AuroraBossFly : public engine::Component {
  ENGINE_COMPONENT(AuroraBossFly)
 public:
  float bossSpeed = 20;
  /// Where on the boss the shared ship rides.
  engine::Ref<engine::Transform> playerTarget;
  engine::Ref<engine::Transform> forwardTransform;
  float forwardSpeed = 5;
  float distanceForward = 50;
  float minForwardTime = 3, maxForwardTime = 5;
  /// Rolls about the forward axis (and carries the riding point to the other side).
  engine::Ref<engine::Transform> rotateTransform;
  float angleSpeed = 30;
  float chanceToRotate = 0.5f;
  float minRotateTime = 20, maxRotateTime = 60;
  engine::Ref<engine::Transform> floatingTransform;
  float maxRange = 10;
  float floatSpeed = 0.5f;

  // [SECTION] Run-time
  Timer forwardTimer;
  engine::Vector3 forwardTarget{0, 0, 0};
  bool isRight = true;
  float currentZAngle = 0;
  bool doFloating = true;
  engine::Vector3 floatTarget{0, 0, 0};
  engine::Ref<AuroraBossShip> ship;
  /// Rolls made since it was enabled, for the report and tests.
  int rolls = 0;

  /// Resets the drift, picks the side the shared ship rides on and returns the riding point's
  /// offset from the boss; the spawner places the boss so that the point falls on the ship.
  engine::Vector3 GetLocalPosition();
  engine::Transform* PlayerTarget() const { return playerTarget.Get(); }
  /// One roll of 180 degrees at `angleSpeed`, a step of angle each fixed step.
  engine::Routine Roll();

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

 private:
  bool RunsHere() const;
  engine::Routine RollRoutine();
};

class SimpleSlide : public engine::Component {
  ENGINE_COMPONENT(SimpleSlide)
 public:
  engine::Ref<engine::Transform> bossTransform;
  engine::Ref<engine::Transform> target;
  /// 0: the ship faces where it moves; 1: it takes the boss's heading.
  float bossFactor = 0.5f;
  engine::Vector3 lastTarget{0, 0, 0};

  /// Binds the glide and enables it.
  void Init(engine::Transform* boss, engine::Transform* riding);
  void OnEnable() override;
  void FixedUpdate() override;
};

}  // namespace spacetd
