// PlayerState::CurrentState: the snapshot of a running first-campaign or survival game, taken
// from the scene hub's economy statics, its slots and inventory, and the spawners' progress.
#include <ctime>

#include "rounds/PlayerController.h"
#include "core/UpgradeTurret.h"
#include "core/Station.h"
#include "rounds/DynamicSpawner.h"
#include "rounds/ScriptableTask.h"
#include "rounds/WaveSpawner.h"
#include "core/PlayerState.h"
#include "platform/engine/Application.h"

namespace spacetd {
namespace {

// Gathers the running game's live state into a new PlayerState for saving. CurrentState reads the
// hub's statics directly, so they are recorded even without a hub instance, and uses the helpers
// for slots, survival progress and inventory. Turrets and the station write their own fields
// through SaveDataToState. Parts that do not exist in the running game stay at their defaults,
// null or empty.
RecordList<TurretState> SlotStates() {
  std::vector<TurretStatePtr> slots;
  for (const engine::Ref<UpgradeTurret>& mounted : PlayerController::turretArray) {
    auto state = std::make_shared<TurretState>();
    if (UpgradeTurret* turret = mounted.Get()) {
      turret->SaveDataToState(*state);
      state->isEnabled = true;
    }
    // An empty slot is stored too, without being marked enabled here, so that a state's position
    // in the list stays its slot number.
    slots.push_back(state);
  }
  return slots;
}

DynSpawnerDataPtr SurvivalProgress() {
  const DifficultProfile* profile = DynamicSpawner::selectedProfile.get();
  // No selected profile means no survival progress, and the snapshot then carries null.
  if (!profile) return nullptr;
  auto data = std::make_shared<DynSpawnerData>();
  data->profileIndex = DynamicSpawner::ProfileIndex(profile->name);
  profile->SaveTo(*data);
  return data;
}

RecordList<TurretState> InventoryCopy(PlayerController* hub) {
  // A missing inventory stays distinct from an empty one, which gives an empty list.
  if (!PlayerController::inventory) return std::nullopt;
  // Entries of mounted turrets are rewritten from the live turrets first.
  if (hub) hub->UpdateInventory();
  std::vector<TurretStatePtr> copy;
  // Entries are copied so that later changes to the live inventory do not reach the snapshot. Null
  // entries are kept, which preserves the positions.
  for (const TurretStatePtr& entry : *PlayerController::inventory) copy.push_back(entry ? entry->GetCopy() : nullptr);
  return copy;
}

}  // namespace

// Local time as text; a four-digit year makes it 19 characters, well within the buffer.
std::string PlayerState::DateTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::shared_ptr<PlayerState> PlayerState::CurrentState() {
  auto state = std::make_shared<PlayerState>();
  PlayerController* hub = PlayerController::instance();
  state->nickName = PlayerController::NickName;
  state->credits = PlayerController::Credits;
  state->crystals = PlayerController::Crystals;
  state->scores = PlayerController::Scores;
  // Without a hub or a station the health fields keep the defaults of a new PlayerState.
  if (Station* station = hub ? hub->station.Get() : nullptr) {
    // The cast drops the fraction: 150.8 is stored as 150.
    state->maxHealth = static_cast<int>(station->MaxHealth());
    station->SaveDataToState(*state);
  }
  state->level = WaveSpawner::levelIndex;
  state->round = WaveSpawner::roundIndex;
  state->maxLevel = WaveSpawner::maxLevelIndex;
  state->maxRound = WaveSpawner::maxRoundIndex;
  state->turretIndex = PlayerController::currentIndex;
  state->campaignStates = GetCampaignCopy(PlayerController::campaignStates);
  state->notifier = Notifier::GetCopy(PlayerController::notifier.get());
  // The version the game was begun under, set by NewGame::PrepareStart; the next line records the
  // version that takes this snapshot.
  state->firstVersion = PlayerController::firstVersion;
  state->currentVersion = engine::Application::version;
  state->dateTime = DateTimeNow();
  state->listTurrets = SlotStates();
  state->dynSpawner = SurvivalProgress();
  state->inventory = InventoryCopy(hub);
  TaskManager* tasks = TaskManager::GetInstance();
  // Without a task manager the list is empty rather than absent.
  state->tasks = tasks ? tasks->GetTaskStates() : std::vector<TaskStatePtr>{};
  return state;
}

}  // namespace spacetd
