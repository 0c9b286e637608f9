// AuroraSpawnerProfile: the co-op spawner's difficulty, designer data cloned at the match start
// so that the asset itself never changes. It gives each round's points budget, the wave size in
// points, the live-ship bounds, the enemy hull and the bounty and gold multipliers, and after
// each finished round adapts them by two tables: how much hull the shared ship lost, and how
// much faster or slower the crew destroyed enemy hull than the round before.
#pragma once
#include <vector>

#include "platform/storage/ScriptableObject.h"
#include "rounds/DifficultProfile.h"

namespace spacetd {

class AuroraSpawnerProfile : public engine::ScriptableObject {
 public:
  float scoreMultiplier = 2;
  float bountyMultiplier = 2;
  float stationRegen = 2;
  float difficult = 10;
  float minIncrementValue = 0;
  float minMultiplierValue = 0.5f;
  float prevRealDps = 0;
  int maxActiveShips = 10, minActiveShips = 3;
  float incMaxActiveShips = 1, incMinActiveShips = 0.5f;
  bool useLimitActiveShips = true;
  int limitMaxActiveShips = 15, limitMinActiveShips = 5;
  float spawnPoints = 1;
  float incPointsByRound = 0.5f;
  float shipLevel = 0;
  float goldMultiplier = 0.5f, goldFactor = 0.5f;
  float hpInc = 0, hpMultiplier = 0.5f, hpCoef = 20;
  float pointsConst = 10, pointsBase = 1, pointsMultiplier = 1, pointsCoef = 30;
  std::vector<IncHealthColumn> listHealthInc;
  std::vector<IncDpsColumn> listDpsInc;

  // [SECTION] Derived by UpdateProps
  float BountyMultiplier = 0, GoldMultiplier = 0, RoundPoints = 0, WavePoints = 0;
  int MinActiveShips = 0, MaxActiveShips = 0;
  /// Finished rounds.
  int CurrentRound = 0;

  void UpdateProps();
  void Initialize(int currentRound);
  /// After a round: `health` the ship's health fraction, `realDps` the enemy hull destroyed per second.
  void UpdateMultipliers(float health, float realDps);
  float GetEnemyHP(float baseHP) const { return (hpInc + baseHP) * hpMultiplier + hpCoef * difficult / 100; }
  int CurrentShipLevel() const { return static_cast<int>(shipLevel); }
  int GetMinActiveShips() const;
  int GetMaxActiveShips() const;
  float ScoreMultiplier() const { return scoreMultiplier; }

  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
