// ShipSetup.
#include "multiplayer/ShipSetup.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Random.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Turns one designer row into the numbers a spawner uses. Load fills the designer fields and
// checks three of them, Init derives MinDelay and MaxDelay for a match level, and SpawnDelay draws
// between those two. Until Init runs they hold their initial 1 and 2, whatever the row says, so
// Init has to follow Load and be repeated when the level changes.
void ShipSetup::Init(int matchLevel) {
  level = matchLevel;
  MinDelay = minDelay;
  MaxDelay = maxDelay;
  if (!delayByLevel) return;
  // At level 0 the factor is 1; a multiplier of 0.9 gives 0.81 at level 2.
  float factor = std::pow(delayMultiplier, static_cast<float>(matchLevel));
  MinDelay = std::min(minDelay * factor, limitMinDelay);
  MaxDelay = std::min(maxDelay * factor, limitMaxDelay);
}

float ShipSetup::SpawnDelay() const { return engine::Random::Range(MinDelay, MaxDelay); }

int ShipSetup::WaveSize(float wavePoints) const {
  int size = shipPoints > 0 ? static_cast<int>(wavePoints / shipPoints) : minShipAmount;
  // Returns before the cap and the draw: 5 points at 3 a ship buy one ship, yet a smallest wave of
  // 2 still flies, so a wave can cost more than its budget.
  if (size < minShipAmount) return minShipAmount;
  if (useLimit) size = std::min(size, maxShipAmount);
  return engine::Random::Range(minShipAmount, size);
}

void ShipSetup::Load(const engine::JsonReader& reader) {
  spawnOnGateDeath = reader.Bool("spawnOnGateDeath", spawnOnGateDeath);
  shipPoints = reader.Float("shipPoints", shipPoints);
  minShipAmount = reader.Int("minShipAmount", minShipAmount);
  useLimit = reader.Bool("useLimit", useLimit);
  maxShipAmount = reader.Int("maxShipAmount", maxShipAmount);
  useFlock = reader.Bool("useFlock", useFlock);
  chanceToSpawn = reader.Float("chanceToSpawn", chanceToSpawn);
  onlySameGate = reader.Bool("onlySameGate", onlySameGate);
  minDelay = reader.Float("minDelay", minDelay);
  maxDelay = reader.Float("maxDelay", maxDelay);
  delayByLevel = reader.Bool("delayByLevel", delayByLevel);
  delayMultiplier = reader.Float("delayMultiplier", delayMultiplier);
  limitMinDelay = reader.Float("limitMinDelay", limitMinDelay);
  limitMaxDelay = reader.Float("limitMaxDelay", limitMaxDelay);
  // Written as a negation so that NaN fails too; WaveSize divides by this value.
  if (!(shipPoints > 0)) reader.Fail("shipPoints", "must be above 0");
  if (minShipAmount < 1) reader.Fail("minShipAmount", "must be at least 1");
  if (chanceToSpawn < 0) reader.Fail("chanceToSpawn", "cannot be negative");
}

}  // namespace spacetd
