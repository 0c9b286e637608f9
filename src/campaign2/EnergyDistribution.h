// EnergyDistribution: the ship's energy in its three channels (damage, repair, cooling) and the
// variable pool the player splits among them.
#pragma once
#include <algorithm>

namespace spacetd {

struct EnergyDistribution {
  float DamageEnergy = 0;
  float RepairEnergy = 0;
  float CoolingEnergy = 0;
  float VariableEnergy = 0;

  float TotalPower() const { return DamageEnergy + RepairEnergy + CoolingEnergy + VariableEnergy; }
  float UsedPower() const { return DamageEnergy + RepairEnergy + CoolingEnergy; }
  /// The longest a channel bar can become: the largest channel plus the whole pool.
  float MaxPower() const { return std::max({DamageEnergy, RepairEnergy, CoolingEnergy}) + VariableEnergy; }

  void Clear() { *this = {}; }
  void Add(const EnergyDistribution& other) {
    DamageEnergy += other.DamageEnergy;
    RepairEnergy += other.RepairEnergy;
    CoolingEnergy += other.CoolingEnergy;
    VariableEnergy += other.VariableEnergy;
  }
};

}  // namespace spacetd
