// WarpTime: the timing of one warp portal. The portal effect plays a 3-second cycle of its own
// (opening until freezeTimeAt, closing in the rest); holding it open is done by freezing the
// particle simulation, and letting it close by resuming it.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/render/ParticleSystem.h"

namespace spacetd {

class WarpTime : public engine::Component {
  ENGINE_COMPONENT(WarpTime)
 public:
  /// The effect's own cycle: opening, then closing, in this many seconds.
  static constexpr float kCycle = 3.0f;

  engine::Ref<engine::ParticleSystem> warpParticle;
  /// Seconds after opening at which the effect is frozen (fully open).
  float freezeTimeAt = 2;
  /// Total lifetime of a timed portal, seconds.
  float warpTime = 3;
  /// Stays open until closed.
  bool infinite = false;
  /// Game time at which an open-ended portal was opened.
  float timeStamp = 0;
  /// The colour last given to the portal.
  engine::Color color{0, 0, 0, 0};

  void SetWarpColor(const engine::Color& value);
  /// Marks the portal open-ended, opened now.
  void OpenWarp();
  /// Lets an open portal close: it resumes its cycle and hides when the cycle is over.
  void CloseWarp();
  /// Hides the portal, which returns it to its pool.
  void Destroy();
  /// The particle simulation speed: 0 while the portal is held open.
  float SimulationSpeed() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Timing();
  void SetSpeed(float speed);

  engine::RoutineHandle timing_;
  engine::RoutineHandle hide_;
};

}  // namespace spacetd
