// Move: the endless forward scroller. Its object moves along `forward`, and tiles from the pool
// manager are laid 50 units apart ahead of it, never the same template twice in a row.
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"

namespace spacetd {

class Move : public engine::Component {
  ENGINE_COMPONENT(Move)
 public:
  float speed = 0;
  engine::Vector3 forward{0, 0, 1};
  std::vector<engine::Ref<engine::GameObject>> Tiles;
  /// z of the next tile.
  float zPos = 0;
  int starTiles = 2;
  int prevRand = 0, num = 0;

  void Start() override;
  void Update() override;

  /// Lays the next tile; returns the copy laid.
  engine::GameObject* LayTile();
};

}  // namespace spacetd
