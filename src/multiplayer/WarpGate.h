// WarpGate: a warp gate of the warp-gate modes, the enemies' way in and the players' objective.
// Its level sets its maximum health (a change of level keeps the health fraction); at the start
// of the game its two rings spin up along their curves and its warp field then freezes. Only the
// master damages gates; the other players see a gate die when the gate stream reports 0 percent,
// and every player raises the same gate-destroyed event and earns the gate's bounty. A dead gate
// stays, inactive, in its place of the match's gate list.
#pragma once
#include <cstdint>

#include "core/ZHealth.h"
#include "enemies/LevelAttr.h"
#include "platform/engine/Event.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"

namespace engine {
class ParticleSystem;
}

namespace spacetd {

class BountyProfile;
class ConstantRotation2;

class WarpGate : public ZHealth {
  ENGINE_COMPONENT(WarpGate)
 public:
  static engine::Event<> OnGateDestroyed;

  // [SECTION] Designer data
  const BountyProfile* bountyProfile = nullptr;
  /// Maximum health by level.
  LevelAttr hull;
  engine::Color warpColor = engine::Color::white;
  engine::Ref<engine::ParticleSystem> warpParticle;
  /// Seconds the rings take to spin up (curve time 1), and then until the field freezes.
  float freezeTimeAt = 1.76f;
  float delay = 1;
  engine::AnimationCurve speedOuter, speedInner;
  engine::Ref<ConstantRotation2> rotOuter, rotInner;

  // [SECTION] Run-time
  int currentLevel = 0;
  /// Spin-up time so far.
  float spinTime = 0;

  /// A new level: the maximum follows it, the health keeps its fraction.
  void SetLevel(int level);
  /// Game start: shows the warp field and spins the rings up.
  void Activate();
  /// Other players: the percent the master reports; 0 kills an active gate here.
  void Sync(uint8_t percent);
  bool SpinUpDone() const { return spinDone_; }

  void OnEnable() override;
  void OnKilled(bool nuclear) override;

 private:
  engine::Routine SpinUp();
  void SetRingSpeeds(float outer, float inner);
  bool spinDone_ = false;
};

}  // namespace spacetd
