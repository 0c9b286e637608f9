// The second campaign's save records, as "saves2.bin" holds them (the classes of the namespace
// Tavro in the file): one CampaignState per save, with the parts that fill it through the save event.
#pragma once
#include <memory>
#include <vector>

#include "core/PlayerStateBase.h"
#include "core/SaveRecord.h"
#include "core/SerializableColor.h"
#include "core/TurretState2.h"

namespace spacetd {
class PlayerStats;
}

namespace spacetd::tavro {

/// The player's battle statistics.
class PlayerStatsState {
 public:
  NullableString nickName;
  int shots = 0;
  int ammoHits = 0;
  float laserHits = 0;
  int kills = 0;
  float damageDealt = 0;

  PlayerStatsState() = default;
  explicit PlayerStatsState(const PlayerStats& stats);
};

/// The player's share of each energy channel, in percent / 100.
class PowerState {
 public:
  float damageValue = 0;
  float repairValue = 0;
  float coolingValue = 0;
  int level = 0;
};

/// The round director's adaptive difficulty.
class SpawnerState {
 public:
  float healthFactor = 1;
  float damageFactor = 1;
  int adjustLevel = 0;
};

/// One module of the ship.
class ModuleState {
 public:
  /// The catalogue name of the module.
  NullableString name;
  bool isDamaged = false;
  float health = 0;
  int hullLevel = 0;
  /// One record per turret spot in spot order; an empty spot has isEnabled false and no name.
  RecordList<TurretState2> listTurrets = std::vector<TurretState2Ptr>{};
};

/// The modular ship: its module limit, its two paint colours and its modules front to back.
class ModulesState {
 public:
  int maxModules = 5;
  SerializableColorPtr mainColor;
  SerializableColorPtr secondaryColor;
  RecordList<ModuleState> modules = std::vector<std::shared_ptr<ModuleState>>{};
};

/// One save of the second campaign.
class CampaignState : public PlayerStateBase {
 public:
  CampaignState() : stats(std::make_shared<PlayerStatsState>()) {}

  std::shared_ptr<PlayerStatsState> stats;
  /// Turrets kept but not mounted; null when the game had no inventory.
  RecordList<TurretState2> inventory;
  std::shared_ptr<::spacetd::tavro::PowerState> PowerState;
  std::shared_ptr<::spacetd::tavro::SpawnerState> SpawnerState;
  std::shared_ptr<ModulesState> modulesState;
};

using CampaignStatePtr = std::shared_ptr<CampaignState>;

}  // namespace spacetd::tavro
