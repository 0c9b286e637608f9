// StationSetup: a station model's turret spots (in slot order) and the boxes its death
// explosions appear in.
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"

namespace spacetd {

class StationSetup : public engine::Component {
  ENGINE_COMPONENT(StationSetup)
 public:
  std::vector<engine::Ref<engine::Transform>> listSpots;
  std::vector<engine::Ref<engine::Transform>> explosionCubes;
};

}  // namespace spacetd
