// MenuSpawner.
#include "frontend/MenuSpawner.h"

#include "platform/math/Random.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

// Sends out waves of background ships without end, reusing inactive ones. OnEnable starts the
// Waves routine, which waits until no listed ship is active, then takes and launches the ships one
// by one. TakeShip clones the prefab only when no listed ship is free, so listShips grows to the
// largest number flying at once.
void MenuSpawner::OnEnable() {
  // The warp-in effect of the ships takes its colour from the campaign spawner.
  WaveSpawner::WarpColor = warpColor;
  StartRoutine(Waves());
}

bool MenuSpawner::AnyShipActive() const {
  for (const auto& ship : listShips)
    if (engine::GameObject* object = ship.Get(); object && object->activeSelf()) return true;
  return false;
}

engine::Routine MenuSpawner::Waves() {
  for (;;) {
    while (AnyShipActive()) co_await engine::Wait::Seconds(1);
    co_await engine::Wait::Seconds(waveDelay);
    int amount = engine::Random::Range(minAmount, maxAmount);
    for (int i = 0; i < amount; ++i) {
      if (engine::GameObject* ship = TakeShip()) Launch(*ship);
      co_await engine::Wait::Seconds(spawnShipDelay);
    }
    co_await engine::Wait::Seconds(1);
  }
}

engine::GameObject* MenuSpawner::TakeShip() {
  for (const auto& ship : listShips)
    if (engine::GameObject* object = ship.Get(); object && !object->activeSelf()) return object;
  engine::GameObject* prefab = shipPrefab.Get();
  if (!prefab) return nullptr;
  engine::GameObject* copy = engine::Instantiate(prefab);
  // Kept off until Launch has placed it.
  copy->SetActive(false);
  listShips.emplace_back(copy);
  return copy;
}

void MenuSpawner::Launch(engine::GameObject& ship) {
  engine::Transform* spot = spawnSpot.Get();
  engine::Vector3 position = spot ? spot->position() : transform()->position();
  engine::Quaternion heading = spot ? spot->rotation() : transform()->rotation();
  // spawnAngle is the full width of the spread: 10 gives a tilt between -5 and 5 on each axis.
  float x = engine::Random::Range(-0.5f, 0.5f) * spawnAngle;
  float y = engine::Random::Range(-0.5f, 0.5f) * spawnAngle;
  ship.transform().SetPositionAndRotation(position, heading * engine::Quat::Euler(x, y, 0));
  // Activated last, so whatever reacts to enabling finds the ship already in place.
  ship.SetActive(true);
}

}  // namespace spacetd
