// FlockBehaviour: the state handler that keeps a flock member in formation by its steering
// profile and lets it fire; the group's head instead leaves at once for the state the group last
// used (or the default one) and flies straight on meanwhile.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Timer.h"
#include "enemies/FlockGroup.h"
#include "enemies/FlockShip.h"
#include "enemies/ShipParts.h"
#include "platform/anim/StateMachineBehaviour.h"

namespace spacetd {

class FlockProfile;

class FlockBehaviour : public engine::StateMachineBehaviour {
  ENGINE_STATE_HANDLER(FlockBehaviour)
  // The fields a member's step reads come first, so that they share as few lines as they can;
  // the sections below keep their order within each part.
  //
  // Where the ship's parts were when last cached (its transform, the ship's lines that an update
  // reads, its group): only ever used as prefetch hints, never read through.
  const void* hints_[5] = {};

 protected:
  ShipParts<FlockShip> parts_;
  std::vector<engine::Transform*> listBoids_;

 private:
  FlockGroup::PlaceHint place_;

 public:
  // [SECTION] Designer data (read every step)
  float driveFactor = 10;  ///< multiplier of the profile's vector
  int boidDepth = 2;       ///< neighbours on each side in the group's order
  FlockProfile* behaviour = nullptr;

  // [SECTION] Read by the profiles (every step)
  float SqrAvoidanceRadius = 0;
  std::shared_ptr<FlockGroup> Group;

  // [SECTION] Working state (every step)
  float maxSpeed = 0;
  float sqrMaxSpeed = 0;
  engine::Vector3 move{0, 0, 0};  ///< the last velocity applied

  // [SECTION] Designer data
  float proximity = 15;  ///< avoidance radius
  /// The bool the head sets when its group has no last action.
  std::string onDefaultAction = "isChasing";

  // [SECTION] Read by the profiles
  float MaxTurn = 0;
  /// Per-agent slots of the cross and random-forward profiles, made by the first that needs them.
  std::optional<Timer> TimerCross;
  engine::Vector3 VectorCross{0, 0, 0};
  std::optional<Timer> TimerRandForward;
  engine::Vector3 VectorRandForward{0, 0, 0};
  engine::Vector3 VectorSidePoint{0, 0, 0};
  float FloatSide = 0;

  // [SECTION] Working state
  engine::Vector3 dir{0, 0, 0};
  engine::Vector3 curVelocity{0, 0, 0};
  float speed = 0;

  FlockShip* ship() const { return parts_.ship.Get(); }
  engine::Vector3 ForceVector() const;
  void ClearForce();

  /// Caches the ship's parts, speed, turning speed and group.
  virtual void Init(engine::Animator& animator);
  /// The ship faces `velocity` and moves by it for one fixed step.
  void Move(const engine::Vector3& velocity);

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void PrefetchUpdate(int stage) const override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
