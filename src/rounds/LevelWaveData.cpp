// LevelWaveData: size, layout, delays, positions and portals of a wave.
#include "rounds/LevelWaveData.h"

#include <algorithm>
#include <cmath>

#include "enemies/EffectsManager.h"
#include "enemies/FlockManager.h"
#include "enemies/SpaceShip.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "rounds/LevelProfile.h"
#include "rounds/LevelWave.h"
#include "rounds/RoundMath.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

// Runs a wave of one ship kind, from drawing its shape to closing its portal. Init draws the size,
// layout, delays and spawn area and must run before the first SpawnShip, which then brings one
// ship per call. The field progress links the calls: GetShipPosition reads it to place a ship, and
// SpawnShip moves it on afterwards. The setup, spawner, generator and ship list are held by
// reference and must outlive the wave; ships added here appear in the spawner's own list.
LevelWaveData::LevelWaveData(LevelWave& levelWave, WaveSpawner& spawner)
    : spawn(levelWave.setup),
      spawner(spawner),
      levelWave(levelWave),
      profile(spawner.CurrentLevel()),
      myRandom(spawner.MyRandom()),
      pooler(levelWave.pooler.get()),
      ships(spawner.GetShipsList()) {
  scale = spawner.SpawnBoxScale() * 0.5f;
  engine::GameObject* ship = spawn.Template();
  auto* component = ship ? ship->GetComponent<SpaceShip>() : nullptr;
  if (component) shipType_ = component->shipType;
}

void LevelWaveData::Init(int roundIndex) {
  // Each start of the wave asks for the next group number, so a restarted wave does not reuse its
  // previous number.
  if (spawn.useFlock) group = FlockManager::GetInstance()->GetGroup(flockId++);

  if (spawn.changeDelayAfterRound) {
    // The exponent is one above the index, so even the first round is shortened. With the
    // defaults, index 0 gives delays of 0.95 to 2.85; at index 7 the upper one would be 1.99 and
    // is held at its floor of 2.
    float m = std::pow(spawn.delayMultiplier, static_cast<float>(roundIndex + 1));
    realMinDelay = std::max(spawn.limitMinDelay, spawn.minDelay * m);
    realMaxDelay = std::max(spawn.limitMaxDelay, spawn.maxDelay * m);
  } else {
    realMinDelay = spawn.minDelay;
    realMaxDelay = spawn.maxDelay;
  }

  // Worked example: 9 wave points at 2 per ship give 4, so lo is 1 and hi is 4. With useCountBug
  // the size is 2 to 4, without it 1 to 4. The limit caps only this base, so a larger
  // minShipAmount still wins over it.
  int base = TruncateToInt(profile->WavePoints() / spawn.shipPoints);
  if (spawn.useLimit) base = std::min(base, spawn.limit);
  int lo = std::max(spawn.minShipAmount, base / 3);
  int hi = std::max(spawn.minShipAmount, base);
  // The long-standing count rule adds one ship to a draw that excludes its upper bound, so the
  // largest size is never drawn and an empty range still gives one ship.
  int count = profile->useCountBug ? myRandom.Next(lo, hi) + 1 : myRandom.Next(lo, hi + 1);
  // At least one ship, which also keeps the division for progress in SpawnShip away from zero.
  shipsAmount = std::max(count, 1);
  shipsSpawned = 0;
  progress = 0;

  // Without allowSamePosSpawn the value 4 cannot be drawn. The order and number of draws from here
  // on decide what a seed produces, so adding, removing or moving one changes all that follow.
  spawnPosition = static_cast<EDynSpawnPosition>(myRandom.Next(0, spawn.allowSamePosSpawn ? 5 : 4));
  if (spawnPosition != EDynSpawnPosition::Same) {
    invert = static_cast<ESpawnSubPos>(myRandom.Next(0, 4));
    dirHorizontal = Draw() > 0.5f ? 1 : -1;
    dirVertical = Draw() > 0.5f ? 1 : -1;
  } else {
    invert = ESpawnSubPos::none;
  }

  // Drawn once per wave; SpawnShip adds a fresh random part to it for each ship.
  baseDelay = realMinDelay + (realMaxDelay - realMinDelay) * Draw();

  // The constructor halved the box scale, so a box 40 wide has scale.x 20, and a draw of 0.5 gives
  // a width of 10. The new values are positive again, which clears flips left by an earlier run.
  width = scale.x * (0.25f + 0.5f * Draw());
  height = scale.y * (0.25f + 0.5f * Draw());
  depth = scale.z * (0.25f + 0.5f * Draw());

  engine::Vector3 box = spawner.SpawnBoxPosition();
  center.x = box.x + scale.x * (Draw() - 0.5f);
  // Unlike x and z, the height is not centred on the box: the draw only moves it upwards from the
  // box position.
  center.y = box.y + Draw() * 0.5f * scale.y;
  center.z = box.z + scale.z * (Draw() - 0.5f);
}

engine::Vector3 LevelWaveData::RandomPoint() {
  // Separate statements fix the order of the draws as x, y, z.
  float x = center.x + width * (Draw() - 0.5f);
  float y = center.y + height * (Draw() - 0.5f);
  float z = center.z + depth * (Draw() - 0.5f);
  return {x, y, z};
}

// More than a getter: it uses up random numbers, may flip width and height, and remembers the
// point. Call it once per ship.
engine::Vector3 LevelWaveData::GetShipPosition() {
  // Runs from -0.5 upwards. Four ships get -0.5, -0.25, 0 and 0.25, so the far end at 0.5 is not
  // reached.
  const float t = progress - 0.5f;
  // Starts from the previous ship's point, which is what later ships of a Same wave keep.
  engine::Vector3 at = shipPosition;
  switch (spawnPosition) {
    case EDynSpawnPosition::Horizontal: {
      at.x = center.x + width * t * static_cast<float>(dirHorizontal);
      at.y = center.y + (Draw() - 0.5f) * height;
      at.z = center.z + (Draw() - 0.5f) * depth;
      break;
    }
    case EDynSpawnPosition::Vertical: {
      at.x = center.x + (Draw() - 0.5f) * width;
      at.y = center.y + height * t * static_cast<float>(dirVertical);
      at.z = center.z + depth * (Draw() - 0.5f);
      break;
    }
    case EDynSpawnPosition::Diagonal:
      at.x = center.x + width * static_cast<float>(dirHorizontal) * t;
      at.y = center.y + height * static_cast<float>(dirVertical) * t;
      at.z = center.z + depth * (Draw() - 0.5f);
      break;
    case EDynSpawnPosition::Random:
      at = RandomPoint();
      break;
    case EDynSpawnPosition::Same:
      // Every ship of the wave comes out where the first one did.
      if (progress == 0) at = RandomPoint();
      break;
  }
  // A flip mirrors the next ship: the wave alternates between the two sides.
  switch (invert) {
    // The flip takes effect on the next call, as the point is already computed. Here invertX turns
    // the height and invertY the width. A Horizontal wave of four with width 10, dirHorizontal 1
    // and invertY gets x offsets of -5, 2.5, 0 and -2.5.
    case ESpawnSubPos::invertX: height = -height; break;
    case ESpawnSubPos::invertY: width = -width; break;
    case ESpawnSubPos::invertXY:
      height = -height;
      width = -width;
      break;
    case ESpawnSubPos::none: break;
  }
  shipPosition = at;
  return at;
}

// A collider box of 2 by 4 by 4 has a diagonal of 6; an eighth is 0.75, and a depth scale of 2
// makes it 1.5. Without a collider the size is 0.
float LevelWaveData::CalcWarpSize(engine::GameObject& ship) {
  auto* collider = ship.GetComponentInChildren<engine::Collider>(true);
  if (!collider) return 0;
  return engine::Vec3::Magnitude(collider->bounds().size()) * 0.125f * ship.transform().localScale().z;
}

void LevelWaveData::SpawnShip() {
  if (!pooler) return;
  engine::GameObject* object = pooler->GetPooledObject();
  // The pool can hand out a ship it gave before, so it is listed only if it is not there yet.
  if (std::none_of(ships.begin(), ships.end(), [object](const auto& entry) { return entry.Get() == object; }))
    ships.push_back(object);
  object->transform().SetPositionAndRotation(GetShipPosition(), spawner.SpawnBoxRotation());
  if (auto* ship = object->GetComponent<SpaceShip>()) {
    // Only the whole part of incLevel counts, so 1.8 adds one level, and it does not grow with the
    // round.
    ship->currentLevel = profile->ShipLevel() + TruncateToInt(spawn.incLevel);
    if (spawn.useFlock) ship->Group = group;
  }
  spawner.ShipSpawned(spawn.shipPoints);
  // Activated only after position, level and group are set, so code that runs on activation finds
  // them in place.
  object->SetActive(true);
  ++shipsSpawned;

  if (spawn.activateWarp) {
    if (!warpInitiated) {
      warpInitiated = true;
      // Measured on the first ship only; the later ships come from the same pool and share the
      // size.
      warpSize = CalcWarpSize(*object);
    }
    engine::Transform& placed = object->transform();
    // The portal stands ahead of the ship, at twice its own size along the ship's forward
    // direction.
    engine::Vector3 portalAt = placed.position() + placed.forward() * (warpSize * 2);
    EffectsManager* effects = EffectsManager::GetInstance();
    if (spawnPosition != EDynSpawnPosition::Same) {
      effects->WarpEffect(portalAt, placed.rotation(), warpSize, spawn.warpTime, WaveSpawner::WarpColor);
    } else if (shipsSpawned == 1) {
      // A Same wave uses one portal for all its ships. The first ship opens it, and the reference
      // is kept so that Finish can close it.
      warpEffect = effects->OpenWarp(portalAt, placed.rotation(), warpSize, WaveSpawner::WarpColor);
    }
  }

  // Updated after placing, so the first ship sees 0 and the second of four sees 0.25.
  progress = static_cast<float>(shipsSpawned) / static_cast<float>(shipsAmount);
  spawnDelay_ = baseDelay + spawn.addRandomDelay * Draw();
}

void LevelWaveData::Finish() {
  if (spawnPosition != EDynSpawnPosition::Same) return;
  // The reference can be empty, either because the wave opened no portal or because the portal is
  // already gone.
  if (WarpTime* portal = warpEffect.Get()) portal->CloseWarp();
  warpEffect = nullptr;
}

}  // namespace spacetd
