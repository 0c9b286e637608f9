// AuroraSpawnerProfile.
#include "voyage/AuroraSpawnerProfile.h"

#include <algorithm>

#include "platform/storage/JsonReader.h"

namespace spacetd {

// Turns designer data and a round number into the numbers the spawner runs on, then retunes that
// data after each round. Load only fills the inputs, so Initialize or UpdateMultipliers has to run
// afterwards before the derived fields mean anything. Both end in UpdateProps, the one place that
// recomputes those fields. UpdateMultipliers writes its changes back into the loaded inputs, so
// they add up from round to round.
int AuroraSpawnerProfile::GetMinActiveShips() const {
  // The growth is truncated before it is added: with the defaults, round 5 gives 3 + int(2.5) = 5,
  // and round 7 gives 3 + 3 = 6, which the limit cuts to 5.
  int value = minActiveShips + static_cast<int>(incMinActiveShips * static_cast<float>(CurrentRound));
  return useLimitActiveShips ? std::min(value, limitMinActiveShips) : value;
}

int AuroraSpawnerProfile::GetMaxActiveShips() const {
  // With the defaults, round 7 gives 10 + 7 = 17, which the limit cuts to 15.
  int value = maxActiveShips + static_cast<int>(incMaxActiveShips * static_cast<float>(CurrentRound));
  return useLimitActiveShips ? std::min(value, limitMaxActiveShips) : value;
}

void AuroraSpawnerProfile::UpdateProps() {
  // With the defaults this is 0.5 + 0.5 * 10 / 100 = 0.55, and the bounty multiplier below becomes
  // 0.55 * 2 = 1.1.
  float g = goldMultiplier + goldFactor * difficult / 100;
  GoldMultiplier = g;
  BountyMultiplier = g * bountyMultiplier;
  // The defaults give 10 + 1 * 1 + 10 * 30 / 100 = 14 points. Load checks the same expression, so
  // change both together.
  RoundPoints = pointsConst + pointsBase * pointsMultiplier + difficult * pointsCoef / 100;
  WavePoints = spawnPoints + incPointsByRound * static_cast<float>(CurrentRound);
  MinActiveShips = GetMinActiveShips();
  MaxActiveShips = GetMaxActiveShips();
}

void AuroraSpawnerProfile::Initialize(int currentRound) {
  CurrentRound = currentRound;
  UpdateProps();
}

void AuroraSpawnerProfile::UpdateMultipliers(float health, float realDps) {
  // At round 0 both tables are skipped; the call then only advances the round and stores the first
  // damage rate to compare with.
  if (CurrentRound > 0) {
    float loss = (1 - health) * 100;
    for (const IncHealthColumn& row : listHealthInc) {
      // The first row that covers the loss wins, so rows must run from small to large percent.
      // With rows 10, 30 and 100, a health of 0.75 is a loss of 25 and takes the 30 row. A loss
      // above the last row changes nothing.
      if (!(loss <= row.percent)) continue;
      // Row values are added, not multiplied, and then held at the floor: 0.6 with a row of -0.2
      // gives 0.4, raised to 0.5.
      hpMultiplier = std::max(hpMultiplier + row.hpMult, minMultiplierValue);
      pointsMultiplier = std::max(pointsMultiplier + row.pointsMult, minMultiplierValue);
      goldMultiplier = std::max(goldMultiplier + row.goldMult, minMultiplierValue);
      hpInc = std::max(hpInc + row.hpBase, minIncrementValue);
      pointsBase = std::max(pointsBase + row.pointsBase, minIncrementValue);
      shipLevel = std::max(shipLevel + row.shipLevel, minIncrementValue);
      break;
    }
    // No change can be measured against a round that destroyed nothing.
    float change = prevRealDps > 0 ? (realDps - prevRealDps) / prevRealDps * 100 : 0;
    for (const IncDpsColumn& row : listDpsInc) {
      // This search runs the other way, so rows must go from large to small percent. A rise from
      // 80 to 100 is a change of 25, which passes over a 50 row and takes a 20 row.
      if (!(change >= row.percent)) continue;
      // These three multipliers may already have been moved by the health table in this call; the
      // second step starts from that result.
      hpMultiplier = std::max(hpMultiplier + row.hpMult, minMultiplierValue);
      pointsMultiplier = std::max(pointsMultiplier + row.pointsMult, minMultiplierValue);
      goldMultiplier = std::max(goldMultiplier + row.goldMult, minMultiplierValue);
      difficult = std::max(difficult + row.addDifficult, minIncrementValue);
      break;
    }
  }
  // The round advances before UpdateProps so that the derived values belong to the coming round.
  ++CurrentRound;
  UpdateProps();
  // Stored last, because the comparison above still needs the previous round's rate.
  prevRealDps = realDps;
}

void AuroraSpawnerProfile::Load(const engine::JsonReader& reader) {
  scoreMultiplier = reader.Float("scoreMultiplier", scoreMultiplier);
  bountyMultiplier = reader.Float("bountyMultiplier", bountyMultiplier);
  stationRegen = reader.Float("stationRegen", stationRegen);
  difficult = reader.Float("difficult", difficult);
  minIncrementValue = reader.Float("minIncrementValue", minIncrementValue);
  minMultiplierValue = reader.Float("minMultiplierValue", minMultiplierValue);
  maxActiveShips = reader.Int("maxActiveShips", maxActiveShips);
  minActiveShips = reader.Int("minActiveShips", minActiveShips);
  if (minActiveShips < 0 || maxActiveShips < 1) reader.Fail("maxActiveShips", "needs at least one live ship");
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
  // Written as a negated comparison so that a NaN budget is reported as well as zero or a negative
  // one.
  if (!(pointsConst + pointsBase * pointsMultiplier + difficult * pointsCoef / 100 > 0))
    reader.Fail("pointsConst", "gives a round budget of no points");
  // Emptied first so that a second Load replaces the rows instead of appending to them. The rows
  // keep the order of the data, which the searches in UpdateMultipliers depend on.
  listHealthInc.clear();
  for (const engine::JsonReader& row : reader.Array("listHealthInc")) {
    IncHealthColumn column;
    column.percent = row.Float("percent");
    column.hpMult = row.Float("hpMult");
    column.pointsMult = row.Float("pointsMult");
    column.goldMult = row.Float("goldMult");
    column.hpBase = row.Float("hpBase");
    column.pointsBase = row.Float("pointsBase");
    column.shipLevel = row.Float("shipLevel");
    listHealthInc.push_back(column);
  }
  listDpsInc.clear();
  for (const engine::JsonReader& row : reader.Array("listDpsInc")) {
    IncDpsColumn column;
    column.percent = row.Float("percent");
    column.hpMult = row.Float("hpMult");
    column.pointsMult = row.Float("pointsMult");
    column.goldMult = row.Float("goldMult");
    column.addDifficult = row.Float("addDifficult");
    listDpsInc.push_back(column);
  }
}

}  // namespace spacetd
