// ShootAnimation: a part of a turret model that kicks out on every shot and is pulled back in
// time for the next one: out over openTime, held, back over closeTime, at rest closeBoost before
// the next cycle when the cycle is long enough.
#pragma once
#include "core/Timer.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace spacetd {

class ZWeapon;

class ShootAnimation : public engine::Component {
  ENGINE_COMPONENT(ShootAnimation)
 public:
  float distance = 1;
  float openTime = 0.2f;
  float closeTime = 0.5f;
  float closeBoost = 0.25f;
  engine::Ref<engine::Transform> stickOut;
  engine::Ref<ZWeapon> weapon;
  engine::Vector3 initOut{0, 0, 0};
  Timer timer;
  float waitTime = 0;
  float progress = 0;

  /// The part out by share p (0 at rest, 1 fully out) along its local forward direction.
  void SetProgress(float p);

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Kick(float fireDelay);
  engine::Subscription subscription_ = 0;
};

}  // namespace spacetd
