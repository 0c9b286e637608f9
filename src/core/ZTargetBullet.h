// ZTargetBullet: an enemy shot that only counts hits on the station: anything else it passes.
#pragma once
#include <string>

#include "core/ZBullet.h"

namespace spacetd {

class ZTargetBullet : public ZBullet {
  ENGINE_COMPONENT(ZTargetBullet)
 public:
  /// The tag the root of the struck object must have.
  std::string hitTag = "Station";

  void FixedUpdate() override;
};

}  // namespace spacetd
