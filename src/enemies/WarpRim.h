// WarpRim: the glowing ring of a warp portal. It follows the portal effect's own clock, so it grows
// while the portal opens, stays while the effect is frozen and shrinks away as it closes.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/render/ParticleSystem.h"

namespace spacetd {

class WarpRim : public engine::Component {
  ENGINE_COMPONENT(WarpRim)
 public:
  engine::Ref<engine::ParticleSystem> clock;
  /// Seconds of the cycle at which the ring is fully open.
  float openAt = 2;
  float cycle = 3;

  /// The ring's size (0..1) at `time` seconds of the cycle.
  float SizeAt(float time) const;

  void OnEnable() override;
  void LateUpdate() override;

 private:
  engine::Vector3 fullScale_{1, 1, 1};
  bool measured_ = false;
};

}  // namespace spacetd
