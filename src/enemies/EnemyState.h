// EnemyState: what the enemy behaviour state handlers share. Each has an exit bool (the parameter
// that leads into its state, cleared when the state is left) and, when it has a goal, a finish
// bool that it sets when the goal is reached. Each caches its ship's parts, turning speed and
// speed at its first entry in every life of the ship (a pooled ship comes back at another level).
#pragma once
#include <string>

#include "enemies/ShipParts.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

template <class Ship = SpaceShip>
class EnemyState : public engine::StateMachineBehaviour {
 public:
  std::string onExitDeactivate;
  std::string onFinishActivate;  ///< empty for a state without a goal

  float maxSpeed = 0;
  float maxTurn = 0;

  Ship* ship() const { return parts_.ship.Get(); }

  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) override {
    if (!onExitDeactivate.empty()) animator.SetBool(onExitDeactivate, false);
  }

 protected:
  EnemyState(std::string exitBool, std::string finishBool)
      : onExitDeactivate(std::move(exitBool)), onFinishActivate(std::move(finishBool)) {}

  /// At the first entry of the ship's life: caches the parts and calls FirstEntry. False when
  /// the animator's object has no ship of this state's kind (the state then does nothing).
  bool Enter(engine::Animator& animator) {
    if (!parts_.Stale()) return true;
    if (!parts_.Take(animator)) return false;
    maxTurn = parts_.ship->turningSpeed;
    maxSpeed = parts_.ship->Speed;
    FirstEntry();
    return true;
  }
  /// The ship as cached this life; null when there is none to steer.
  Ship* Active() const { return parts_.Stale() ? nullptr : parts_.ship.Get(); }
  virtual void FirstEntry() {}

  void Finish(engine::Animator& animator) const {
    if (!onFinishActivate.empty()) animator.SetBool(onFinishActivate, true);
  }
  void LoadBools(const engine::JsonReader& reader) {
    onExitDeactivate = reader.String("onExitDeactivate", onExitDeactivate);
    onFinishActivate = reader.String("onFinishActivate", onFinishActivate);
  }

  engine::Vector3 Position() const { return parts_.transform->position(); }
  engine::Vector3 Forward() const { return parts_.transform->forward(); }
  /// |forward . direction|, the share of thrust that goes the way wanted.
  float HeadingFactor(const engine::Vector3& direction) const {
    return engine::Mathf::Min(engine::Mathf::Abs(engine::Vec3::Dot(Forward(), engine::Vec3::Normalized(direction))), 1.0f);
  }

  ShipParts<Ship> parts_;
};

}  // namespace spacetd
