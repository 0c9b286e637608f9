// PlayerState: one save game of the first campaign or survival.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/CampaignState.h"
#include "core/DynSpawnerData.h"
#include "core/Notifier.h"
#include "core/PlayerStateBase.h"
#include "core/SaveRecord.h"
#include "core/TaskState.h"
#include "core/TurretState.h"

namespace spacetd {

class PlayerState : public PlayerStateBase {
 public:
  /// The station's maximum health, truncated (kept, never read back).
  int maxHealth = 0;
  /// Furthest level reached, and furthest round in it.
  int maxLevel = 0;
  int maxRound = 0;
  /// The selected turret slot.
  int turretIndex = 0;
  NotifierPtr notifier;
  int lvlStationHull = 0;
  int lvlStationRegen = 0;
  /// One entry per turret slot in slot order; `isEnabled` false for an empty slot.
  RecordList<TurretState> listTurrets;
  /// Survival progress; null exactly for first-campaign saves.
  DynSpawnerDataPtr dynSpawner;
  RecordList<CampaignState> campaignStates;
  /// The owned turrets (mounted ones with their slot); null when the game had no inventory.
  RecordList<TurretState> inventory;
  RecordList<TaskState> tasks;

  /// A new snapshot of the running first-campaign or survival game.
  static std::shared_ptr<PlayerState> CurrentState();
  /// The local time as saves record it, "yyyy-MM-dd HH:mm:ss".
  static std::string DateTimeNow();

  /// A deep copy of this save's per-level records (null for null).
  RecordList<CampaignState> GetCampaignCopy() const { return GetCampaignCopy(campaignStates); }
  static RecordList<CampaignState> GetCampaignCopy(const RecordList<CampaignState>& states);
};

using PlayerStatePtr = std::shared_ptr<PlayerState>;

}  // namespace spacetd
