// DifficultProfile: a survival difficulty (a file of the "Survival/Difficulties" folder). It
// holds the starting money, the reward and score multipliers, the live-ship limits, the wave
// points and three formulas whose terms drift after every round:
//   gold       = base gold x (goldMultiplier + goldFactor x difficult / 100)
//   enemy hp   = (base hp + hpInc) x hpMultiplier + hpCoef x difficult / 100
//   the budget = pointsConst + pointsBase x pointsMultiplier + pointsCoef x difficult / 100
// After a round the station's health loss picks the first matching row of `listHealthInc`
// (listed from the smallest percent up) and the change of the kill speed the first matching row
// of `listDpsInc` (listed from the largest percent down); their increments are added to the
// terms, which never fall below the floors.
#pragma once
#include <string>
#include <vector>

#include "core/SurvivalRewards.h"
#include "platform/storage/ScriptableObject.h"
#include "rounds/ShipSpawn.h"

namespace spacetd {

class DynSpawnerData;

/// A health-loss row: applies when the round's loss, in percent, is at most `percent`.
struct IncHealthColumn {
  float percent = 0;
  float hpMult = 0, pointsMult = 0, goldMult = 0, hpBase = 0, pointsBase = 0, shipLevel = 0;
};

/// A kill-speed row: applies when the change against the last round, in percent, is at least
/// `percent`.
struct IncDpsColumn {
  float percent = 0;
  float hpMult = 0, pointsMult = 0, goldMult = 0, addDifficult = 0;
};

class DifficultProfile : public engine::ScriptableObject, public SurvivalRewards {
 public:
  ShipSpawnProfile spawnProfile;
  // BountyMultiplier and scoreMultiplier are the SurvivalRewards'.
  float bountyMultiplier = 2;
  float stationRegen = 2;
  int initCredits = 10000;
  int initCrystals = 0;
  float difficult = 10;
  float minIncrementValue = 0;
  float minMultiplierValue = 0.5f;
  float prevRealDps = 0;
  int round = 0;
  int maxActiveShips = 10;
  int minActiveShips = 3;
  float incMaxActiveShips = 1;
  float incMinActiveShips = 0.5f;
  bool useLimitActiveShips = true;
  int limitMaxActiveShips = 15;
  int limitMinActiveShips = 5;
  float spawnPoints = 1;
  float incPointsByRound = 0.5f;
  float shipLevel = 0;
  float goldMultiplier = 0.5f;
  float goldFactor = 0.5f;
  float hpInc = 0;
  float hpMultiplier = 0.5f;
  float hpCoef = 20;
  float pointsConst = 10;
  float pointsBase = 1;
  float pointsMultiplier = 1;
  float pointsCoef = 30;
  std::vector<IncHealthColumn> listHealthInc;
  std::vector<IncDpsColumn> listDpsInc;

  float GetGoldMultiplier() const { return goldMultiplier + goldFactor * difficult / 100; }
  /// The round's points budget.
  float GetPointsValue() const { return pointsConst + pointsBase * pointsMultiplier + pointsCoef * difficult / 100; }
  float GetEnemyHP(float baseHP) const { return (hpInc + baseHP) * hpMultiplier + hpCoef * difficult / 100; }
  int GetMaxActiveShips() const;
  int GetMinActiveShips() const;

  /// The adaptation after a round: the station's health factor at its end (0 to 1) and the
  /// round's kill speed. Round 0 only records the kill speed.
  void UpdateMultipliers(int roundIndex, float health, float realDps);
  void UpdateHealthLoss(float loss);
  void UpdateRealDps(float dpsChange);
  void ChangeHealthMult(const IncHealthColumn& row);
  void ChangeDpsMult(const IncDpsColumn& row);
  void ApplyMultipliers() { spawnPoints += incPointsByRound; }

  /// The drifting terms to and from a save game.
  void SaveTo(DynSpawnerData& data) const;
  void LoadFrom(const DynSpawnerData& data);

  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
