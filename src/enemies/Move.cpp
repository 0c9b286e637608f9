// Move.
#include "enemies/Move.h"

#include <vector>

#include "enemies/PoolManager.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"

namespace spacetd {

void Move::Start() {
  if (PoolManager* pools = PoolManager::Instance())
    for (auto& tile : Tiles) pools->CreatePool(tile.Get(), 2);
  for (int i = 0; i < starTiles; ++i) LayTile();
}

engine::GameObject* Move::LayTile() {
  PoolManager* pools = PoolManager::Instance();
  if (!pools || Tiles.empty()) return nullptr;
  if (prevRand == num) {
    // Drawing until a different template comes up is the same as drawing among the entries that
    // differ; with no such entry (a single template) the same tile is laid again.
    std::vector<int> others;
    for (auto& tile : Tiles)
      if (engine::GameObject* object = tile.Get(); object && object->GetInstanceID() != prevRand)
        others.push_back(object->GetInstanceID());
    if (!others.empty()) num = others[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(others.size())))];
  }
  engine::GameObject* laid = pools->Reuse(num, {0, 0, zPos}, engine::Quat::Identity);
  prevRand = num;
  zPos += 50;
  return laid;
}

void Move::Update() {
  if (zPos < transform()->position().z + 100) LayTile();
  transform()->SetPosition(transform()->position() + forward * speed * engine::Time::deltaTime());
}

}  // namespace spacetd
