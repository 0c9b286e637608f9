// ActivateWarp: a ship that comes out of a warp portal each time it is enabled. The portal opens
// ahead of the ship (half its length away) and is sized to the ship, unless a fixed size is set.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace spacetd {

class ActivateWarp : public engine::Component {
  ENGINE_COMPONENT(ActivateWarp)
 public:
  /// Use `color` instead of the spawner's warp colour.
  bool setColor = false;
  engine::Color color{0, 0, 0, 0};
  bool warpOnEnable = true;
  /// Lifetime of the portal, seconds.
  float warpTime = 5;
  float sizeFactor = 1;
  bool fixedSize = false;
  float warpSize = 30;

  /// The portal size in use (after set-up).
  float WarpSize() const { return warpSize_; }
  /// The portal's distance ahead of the ship (after set-up).
  float dist() const { return dist_; }

  void OnEnable() override;

 private:
  void Setup();

  bool initiated_ = false;
  float warpSize_ = 0;
  float dist_ = 0;
};

}  // namespace spacetd
