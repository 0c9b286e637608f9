// LevelShipSetup.
#include "rounds/LevelShipSetup.h"

#include <cmath>

#include "enemies/ShipPrefab.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Builds a ship setup from its JSON entry and finds the ship's template by the path stored there.
// Read rejects an empty path and unusable numbers at load time, so the wave code can divide by the
// cost and Template has a path to look up.
engine::GameObject* LevelShipSetup::Template() const { return ShipPrefab::TemplateOf(prefab); }

// Starts from a default setup and hands each field's own value to the reader as the fallback,
// which leaves the struct's initialisers as the one place where defaults are set.
LevelShipSetup LevelShipSetup::Read(const engine::JsonReader& reader) {
  LevelShipSetup setup;
  setup.prefab = reader.RequiredString("prefab");
  // RequiredString deals with an absent key; this catches a key that is present but blank.
  if (setup.prefab.empty()) reader.Fail("prefab", "names no ship");
  setup.minRoundToSpawn = reader.Int("minRoundToSpawn", setup.minRoundToSpawn);
  setup.shipPoints = reader.Float("shipPoints", setup.shipPoints);
  // The points divide the wave's points into its size: 0 would make the size endless.
  if (!(setup.shipPoints > 0) || !std::isfinite(setup.shipPoints)) reader.Fail("shipPoints", "must be above 0");
  setup.minShipAmount = reader.Int("minShipAmount", setup.minShipAmount);
  setup.activateWarp = reader.Bool("activateWarp", setup.activateWarp);
  setup.warpTime = reader.Float("warpTime", setup.warpTime);
  setup.useFlock = reader.Bool("useFlock", setup.useFlock);
  setup.chanceToSpawn = reader.Float("chanceToSpawn", setup.chanceToSpawn);
  // The negated comparison also catches NaN, which a plain "below 0" test would let through. Zero
  // is allowed here, unlike for the cost, because this value is a weight and not a divisor.
  if (!(setup.chanceToSpawn >= 0) || !std::isfinite(setup.chanceToSpawn))
    reader.Fail("chanceToSpawn", "must be 0 or more");
  setup.allowSamePosSpawn = reader.Bool("allowSamePosSpawn", setup.allowSamePosSpawn);
  setup.incLevel = reader.Float("incLevel", setup.incLevel);
  setup.minDelay = reader.Float("minDelay", setup.minDelay);
  setup.maxDelay = reader.Float("maxDelay", setup.maxDelay);
  setup.addRandomDelay = reader.Float("addRandomDelay", setup.addRandomDelay);
  setup.changeDelayAfterRound = reader.Bool("changeDelayAfterRound", setup.changeDelayAfterRound);
  setup.delayMultiplier = reader.Float("delayMultiplier", setup.delayMultiplier);
  setup.limitMinDelay = reader.Float("limitMinDelay", setup.limitMinDelay);
  setup.limitMaxDelay = reader.Float("limitMaxDelay", setup.limitMaxDelay);
  setup.useLimit = reader.Bool("useLimit", setup.useLimit);
  setup.limit = reader.Int("limit", setup.limit);
  return setup;
}

}  // namespace spacetd
