// DifficultProfile: reading, the live-ship limits and the adaptation after a round.
#include "rounds/DifficultProfile.h"

#include <algorithm>

#include "core/DynSpawnerData.h"
#include "platform/storage/JsonReader.h"
#include "rounds/RoundMath.h"

namespace spacetd {

// Each optional key falls back to the value the new ShipSpawn already has, so the defaults live in
// the type and not here.
ShipSpawn ShipSpawn::Read(const engine::JsonReader& reader) {
  ShipSpawn spawn;
  spawn.prefab = reader.String("prefab");
  if (spawn.prefab.empty()) reader.Fail("prefab", "names no ship");
  spawn.shipPoints = reader.Float("shipPoints", spawn.shipPoints);
  // The wave size base is the wave points divided by it.
  if (!(spawn.shipPoints > 0)) reader.Fail("shipPoints", "must be above 0");
  spawn.minRoundToSpawn = reader.Int("minRoundToSpawn", spawn.minRoundToSpawn);
  spawn.minPointsToSpawn = reader.Float("minPointsToSpawn", spawn.minPointsToSpawn);
  spawn.activateWarp = reader.Bool("activateWarp", spawn.activateWarp);
  spawn.warpTime = reader.Float("warpTime", spawn.warpTime);
  spawn.useFlock = reader.Bool("useFlock", spawn.useFlock);
  // Values outside 0 to 2 are pulled to the nearest end and not reported.
  spawn.chanceToSpawn = std::clamp(reader.Float("chanceToSpawn", spawn.chanceToSpawn), 0.0f, 2.0f);
  spawn.allowSamePosSpawn = reader.Bool("allowSamePosSpawn", spawn.allowSamePosSpawn);
  spawn.minDelay = reader.Float("minDelay", spawn.minDelay);
  spawn.maxDelay = reader.Float("maxDelay", spawn.maxDelay);
  spawn.addRandomDelay = reader.Float("addRandomDelay", spawn.addRandomDelay);
  spawn.useLimit = reader.Bool("useLimit", spawn.useLimit);
  spawn.limit = reader.Int("limit", spawn.limit);
  return spawn;
}

// The limit grows with the round and is capped last. With the defaults, round 3 gives 10 + 3 = 13,
// and round 8 gives 18, which the cap lowers to 15.
int DifficultProfile::GetMaxActiveShips() const {
  int value = maxActiveShips + TruncateToInt(incMaxActiveShips * static_cast<float>(round));
  return useLimitActiveShips ? std::min(value, limitMaxActiveShips) : value;
}

int DifficultProfile::GetMinActiveShips() const {
  // The fraction is dropped, so an increment of 0.5 adds a ship every second round: round 3 gives
  // 3 + 1 = 4 with the defaults.
  int value = minActiveShips + TruncateToInt(incMinActiveShips * static_cast<float>(round));
  return useLimitActiveShips ? std::min(value, limitMinActiveShips) : value;
}

// Takes the health left, not the health lost: 0.8 becomes a loss of 0.2. The health row is applied
// before the kill-speed row, and since both move the same multipliers and each clamps, the order
// counts. With a floor of 0.5, 0.6 changed by -0.3 and then +0.2 ends at 0.7, but the other way
// round at 0.5.
void DifficultProfile::UpdateMultipliers(int roundIndex, float health, float realDps) {
  if (roundIndex > 0) {
    UpdateHealthLoss(1 - health);
    // The change is relative to the previous round: from 50 to 60 is 0.2, compared as 20 percent.
    // After a round of speed 0, a positive speed gives infinity, which matches the first row.
    UpdateRealDps((realDps - prevRealDps) / prevRealDps);
  }
  // Recorded after the comparison, which needs the old value, and in round 0 too, so that round 1
  // has something to compare with.
  prevRealDps = realDps;
}

void DifficultProfile::UpdateHealthLoss(float loss) {
  // The first match wins, so the order of the rows decides. With rows of 10, 30 and 100, a loss of
  // 0.2 is 20 percent and picks the 30 row. A loss above every row changes nothing.
  for (const IncHealthColumn& row : listHealthInc)
    if (loss * 100 <= row.percent) {
      ChangeHealthMult(row);
      return;
    }
}

void DifficultProfile::UpdateRealDps(float dpsChange) {
  // No kills after no kills gives no number, which matches no row.
  for (const IncDpsColumn& row : listDpsInc)
    if (dpsChange * 100 >= row.percent) {
      ChangeDpsMult(row);
      return;
    }
}

// Increments may be negative, and two floors hold the results: minMultiplierValue for the factors
// and minIncrementValue for the added terms. With a factor floor of 0.5, 0.6 lowered by 0.3 stops
// at 0.5.
void DifficultProfile::ChangeHealthMult(const IncHealthColumn& row) {
  hpMultiplier = std::max(hpMultiplier + row.hpMult, minMultiplierValue);
  pointsMultiplier = std::max(pointsMultiplier + row.pointsMult, minMultiplierValue);
  goldMultiplier = std::max(goldMultiplier + row.goldMult, minMultiplierValue);
  hpInc = std::max(hpInc + row.hpBase, minIncrementValue);
  pointsBase = std::max(pointsBase + row.pointsBase, minIncrementValue);
  shipLevel = std::max(shipLevel + row.shipLevel, minIncrementValue);
}

void DifficultProfile::ChangeDpsMult(const IncDpsColumn& row) {
  hpMultiplier = std::max(hpMultiplier + row.hpMult, minMultiplierValue);
  pointsMultiplier = std::max(pointsMultiplier + row.pointsMult, minMultiplierValue);
  goldMultiplier = std::max(goldMultiplier + row.goldMult, minMultiplierValue);
  // The difficulty is an added term, so it takes the increment floor. It feeds the gold, hit point
  // and budget formulas together.
  difficult = std::max(difficult + row.addDifficult, minIncrementValue);
}

void DifficultProfile::SaveTo(DynSpawnerData& data) const {
  data.difficult = difficult;
  data.prevRealDps = prevRealDps;
  data.round = round;
  data.spawnPoints = spawnPoints;
  data.goldMultiplier = goldMultiplier;
  data.goldFactor = goldFactor;
  data.hpInc = hpInc;
  data.hpMultiplier = hpMultiplier;
  data.pointsBase = pointsBase;
  data.pointsMultiplier = pointsMultiplier;
}

// Overwrites the run's terms on a profile that has already been loaded; the ship list, caps,
// floors and row tables are not part of the save and stay as they are.
void DifficultProfile::LoadFrom(const DynSpawnerData& data) {
  difficult = data.difficult;
  prevRealDps = data.prevRealDps;
  // A negative round would lower the live-ship limits below their starting values.
  round = std::max(0, data.round);
  spawnPoints = data.spawnPoints;
  goldMultiplier = data.goldMultiplier;
  goldFactor = data.goldFactor;
  hpInc = data.hpInc;
  hpMultiplier = data.hpMultiplier;
  pointsBase = data.pointsBase;
  pointsMultiplier = data.pointsMultiplier;
}

// Keys that are absent keep the profile's present values. The three lists are appended to, not
// replaced, so loading into a profile that already has rows would leave both sets in it.
void DifficultProfile::Load(const engine::JsonReader& reader) {
  for (const engine::JsonReader& entry : reader.Array("shipList")) spawnProfile.shipList.push_back(ShipSpawn::Read(entry));
  scoreMultiplier = reader.Float("scoreMultiplier", scoreMultiplier);
  bountyMultiplier = reader.Float("bountyMultiplier", bountyMultiplier);
  stationRegen = reader.Float("stationRegen", stationRegen);
  initCredits = reader.Int("initCredits", initCredits);
  initCrystals = reader.Int("initCrystals", initCrystals);
  difficult = reader.Float("difficult", difficult);
  minIncrementValue = reader.Float("minIncrementValue", minIncrementValue);
  minMultiplierValue = reader.Float("minMultiplierValue", minMultiplierValue);
  maxActiveShips = reader.Int("maxActiveShips", maxActiveShips);
  minActiveShips = reader.Int("minActiveShips", minActiveShips);
  incMaxActiveShips = reader.Float("incMaxActiveShips", incMaxActiveShips);
  incMinActiveShips = reader.Float("incMinActiveShips", incMinActiveShips);
  useLimitActiveShips = reader.Bool("useLimitActiveShips", useLimitActiveShips);
  limitMaxActiveShips = reader.Int("limitMaxActiveShips", limitMaxActiveShips);
  limitMinActiveShips = reader.Int("limitMinActiveShips", limitMinActiveShips);
  spawnPoints = reader.Float("spawnPoints", spawnPoints);
  incPointsByRound = reader.Float("incPointsByRound", incPointsByRound);
  shipLevel = reader.Float("shipLevel", shipLevel);
  goldMultiplier = reader.Float("goldMultiplier", goldMultiplier);
  goldFactor = reader.Float("goldFactor", goldFactor);
  hpInc = reader.Float("hpInc", hpInc);
  hpMultiplier = reader.Float("hpMultiplier", hpMultiplier);
  hpCoef = reader.Float("hpCoef", hpCoef);
  pointsConst = reader.Float("pointsConst", pointsConst);
  pointsBase = reader.Float("pointsBase", pointsBase);
  pointsMultiplier = reader.Float("pointsMultiplier", pointsMultiplier);
  pointsCoef = reader.Float("pointsCoef", pointsCoef);
  // Rows keep the file's order, which UpdateHealthLoss relies on, and are not sorted here. The
  // values fill IncHealthColumn by position and are all floats, so a reordered field there would
  // still compile and put numbers in the wrong terms.
  for (const engine::JsonReader& row : reader.Array("listHealthInc"))
    listHealthInc.push_back({row.Float("percent", 0), row.Float("hpMult", 0), row.Float("pointsMult", 0),
                             row.Float("goldMult", 0), row.Float("hpBase", 0), row.Float("pointsBase", 0),
                             row.Float("shipLevel", 0)});
  // The same holds for IncDpsColumn: file order is kept for UpdateRealDps, and the position
  // decides the field.
  for (const engine::JsonReader& row : reader.Array("listDpsInc"))
    listDpsInc.push_back({row.Float("percent", 0), row.Float("hpMult", 0), row.Float("pointsMult", 0),
                          row.Float("goldMult", 0), row.Float("addDifficult", 0)});
}

}  // namespace spacetd
