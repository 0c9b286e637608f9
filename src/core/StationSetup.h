// StationSetup: a station model's turret spots (in slot order), the boxes its death explosions
// appear in, and the alternative spot sets for each player count of a match.
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"

namespace spacetd {

/// The spots of a match station for one number of players.
struct MultiplayerSpots {
  int playersCount = 0;
  std::vector<engine::Ref<engine::GameObject>> activateSpots;  ///< the spot objects of this set
  std::vector<engine::Ref<engine::Transform>> listSpots;       ///< its turret spots
};

class StationSetup : public engine::Component {
  ENGINE_COMPONENT(StationSetup)
 public:
  std::vector<engine::Ref<engine::Transform>> listSpots;
  std::vector<MultiplayerSpots> multiplayer;
  /// Death explosions appear in each transform's unit cube scaled by its local scale.
  std::vector<engine::Ref<engine::Transform>> explosionCubes;

  /// Keeps the spot set for this many players (its spots become the turret spots and explosion
  /// boxes, and are shown) and destroys the spots of every other set.
  void InitMultiplayer(int playersCount);
};

}  // namespace spacetd
