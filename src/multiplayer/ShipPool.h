// ShipPool: one ship type of the warp-gate modes' ship manager: the template its ships are cloned
// from, whether they send their rotation and a data byte, and the ships made so far (reused once
// inactive). A pool's place in the manager's list is the ship type on the wire.
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"

namespace spacetd {

struct ShipPool {
  engine::Ref<engine::GameObject> shipPrefab;
  bool syncRotation = false;
  bool syncData = false;
  std::vector<engine::Ref<engine::GameObject>> shipPool;
};

}  // namespace spacetd
