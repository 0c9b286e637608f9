// PlayerController.
#include "rounds/PlayerController.h"

#include <algorithm>

#include "core/CampaignState.h"
#include "core/CursorManager.h"
#include "core/CursorUI.h"
#include "core/DeviceIdentity.h"
#include "core/MatchHub.h"
#include "core/Notifier.h"
#include "core/ObjectCursor.h"
#include "core/PlayerState.h"
#include "core/RoundScores.h"
#include "core/SmartCamera.h"
#include "core/SoundManager.h"
#include "core/Station.h"
#include "core/StationSetup.h"
#include "core/TurretLibrary.h"
#include "core/TurretState.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "frontend/DarkLoader.h"
#include "frontend/SaveSystem.h"
#include "frontend/SettingsFlat.h"
#include "leaderboards/DreamloScores.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/UIRaycaster.h"
#include "rounds/DynamicSpawner.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/NotifyWindow.h"
#include "rounds/PlayerUI.h"
#include "rounds/RoundStat.h"
#include "rounds/TransitionWindow.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

// [SECTION] Statics

RecordList<TurretState> PlayerController::inventory;
// Both lists are static and outlive a single controller, which is why InitTurret resets them. An
// absent list differs from an empty one: it means nothing has been recorded yet, and it is created
// on first use.
RecordList<CampaignState> PlayerController::campaignStates;

namespace {
// Saves may hold the first name; LoadTurrets replaces it with the second before looking the turret
// up in the catalogue.
const char* const kRenamedPlasmaBarrager = "New Plasma Barrager turret mk2";
const char* const kPlasmaBarrager = "Plasma Barrager turret mk2";

bool ValidSlot(int index) { return index >= 0 && index < PlayerController::kSlotCount; }
}  // namespace

// [SECTION] Life cycle

void PlayerController::Awake() {
  // Only the first controller stays. A second one removes itself before Init, so it cannot reset
  // the shared progress.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  Init();
}

void PlayerController::OnDestroy() {
  // A duplicate being destroyed must not clear the pointer to the controller that stays.
  if (instance_.Get() == this) instance_ = nullptr;
}

// Sets up the scene once. The order matters: the camera is ready before a turret is selected,
// InitTurret resets progress and wallet before LoadState fills them from the save, and the
// environment and leaderboard follow because they depend on the loaded level and difficulty.
void PlayerController::Init() {
  if (initiated_) return;
  initiated_ = true;
  Player_ID = DeviceIdentity::PlayerId();
  SettingsFlat::InitLoad();
  if (SmartCamera* camera = smartCamera.Get()) {
    camera->InitInstance();
    camera->Init();
  }
  cursorManager = CursorManager::GetInstance();
  InitTurret();
  // Keeps the state this scene began with, so that Restart can return to it after later saves.
  SaveSystem::lastState = SaveSystem::loadState;
  if (SaveSystem::loadState) LoadState(*SaveSystem::loadState);
  if (!DynamicSpawner::IsSurvival()) ApplyCameraEnvironment();
  engine::Log::Info("Player ID: " + Player_ID + ", NickName: " + NickName);
  InitLeaderboard();
}

// A campaign level opened at its first round gets the transition window; any later round gets the
// unlock notices instead. Survival gets neither.
void PlayerController::Start() {
  if (DynamicSpawner::IsSurvival()) return;
  if (WaveSpawner::roundIndex != 0) {
    CheckAndNotify(true);
  } else if (TransitionWindow* window = transition.Get()) {
    window->Activate(true, WaveSpawner::levelIndex);
  }
}

// Collects the turrets already standing in the slots, selects one, and puts the wallet, scores and
// static progress back to the values of a new game. LoadState later overwrites these when there is
// a save.
void PlayerController::InitTurret() {
  InitStation();
  for (int i = 0; i < kSlotCount; ++i) {
    engine::Transform* slot = Slot(i);
    UpgradeTurret* placed = slot ? slot->gameObject()->GetComponentInChildren<UpgradeTurret>(true) : nullptr;
    turretArray[static_cast<size_t>(i)] = placed;
    if (!placed) continue;
    placed->ApplyAll();
    // Every turret starts disabled, so that only the one selected below is active.
    placed->EnableTurret(false);
  }
  // Slot 1 is the one the player starts with; without a turret there the first slot that has
  // one is taken, and with none at all the selection stays on slot 1 without a weapon.
  int first = turretArray[1] ? 1 : FirstOccupiedSlot();
  SelectTurret(first >= 0 ? first : 1);
  if (!startTurret.empty()) {
    TurretLibrary* catalogue = TurretLibrary::GetInstance();
    // Replaces whatever stands in slot 1, and MountTurret also selects the new turret.
    if (UpgradeTurret* start = catalogue ? catalogue->GetTurretByName(startTurret) : nullptr) MountTurret(1, start);
  }
  if (engine::Transform* anchor = cameraPosition.Get())
    anchor->SetPosition(SmartCamera::CameraPosition + engine::Vec3::Up * camHeight);

  Credits = Crystals = 0;
  GoldMultiplier = 1;
  notifier = std::make_shared<Notifier>();
  Scores = RoundScores = 0;
  aimCursor = nullptr;
  campaignStates.reset();
  inventory.reset();
  WaveSpawner::RoundState = ERoundState::New;
  WaveSpawner::levelIndex = WaveSpawner::roundIndex = 0;
  WaveSpawner::maxLevelIndex = WaveSpawner::maxRoundIndex = 0;
  DynamicSpawner::RoundState = ERoundState::New;
  // A selected difficulty profile supplies the starting credits, crystals and station
  // regeneration; without one the wallet starts at zero.
  if (const DifficultProfile* profile = DynamicSpawner::selectedProfile.get()) {
    Credits = profile->initCredits;
    Crystals = profile->initCrystals;
    if (Station* own = station.Get()) own->InitMinRegen(profile->stationRegen);
  }
}

// The current level's sky and warp colour when it has a sky, else the scene's own; and its
// station model when it has one.
void PlayerController::ApplyCameraEnvironment() {
  LevelLibrary* library = LevelLibrary::GetInstance();
  LevelProfile* level = library ? library->GetLevel(WaveSpawner::levelIndex) : nullptr;
  if (level && level->skyboxMaterial) {
    engine::RenderSettings::skybox = level->skyboxMaterial;
    WaveSpawner::WarpColor = level->warpColor;
  } else {
    // The skybox and warp colour are shared statics, so they are written in this case as well;
    // otherwise the previous level's values would remain.
    engine::RenderSettings::skybox = defaultSkybox;
    WaveSpawner::WarpColor = defaultWarpColor;
  }
  if (engine::GameObject* model = level ? level->StationTemplate() : nullptr) MountStation(model);
}

// Uses the assigned client or one found on this object, and does nothing if there is neither. The
// client is stored back in Dreamlo, where LevelWindow looks for it.
void PlayerController::InitLeaderboard() {
  DreamloScores* client = Dreamlo.Get();
  if (!client) client = GetComponent<DreamloScores>();
  if (!client) return;
  Dreamlo = client;
  if (const DifficultProfile* profile = DynamicSpawner::selectedProfile.get())
    client->InitDreamlo(false, DynamicSpawner::ProfileIndex(profile->name));
  else
    client->InitDreamlo(true, 0);
  client->RequestScoreTable();
}

// [SECTION] Station and slots

engine::Transform* PlayerController::Slot(int index) const {
  engine::Transform* slots = turretSlots.Get();
  if (!slots || index < 0 || index >= slots->childCount()) return nullptr;
  return slots->GetChild(index);
}

int PlayerController::FirstOccupiedSlot() const {
  for (int i = 0; i < kSlotCount; ++i)
    if (turretArray[static_cast<size_t>(i)]) return i;
  return -1;
}

void PlayerController::InitStation() {
  // Only the setup is looked up here; the slots are then moved to its spots.
  if (Station* own = station.Get()) stationSetup = own->GetComponentInChildren<StationSetup>(true);
  UpdateTurretPositions();
}

// Moves each slot to the matching spot of the station model and rebuilds the enemy targets from
// the new positions. Slots beyond the model's list of spots stay where they are but still get a
// target, 3 units below the slot. It must run again whenever the model changes.
void PlayerController::UpdateTurretPositions() {
  for (const auto& target : listEnemyTargets)
    if (engine::Transform* t = target.Get()) engine::Destroy(t->gameObject());
  listEnemyTargets.clear();
  engine::Transform* slots = turretSlots.Get();
  if (!slots) return;
  StationSetup* setup = stationSetup.Get();
  for (int i = 0; i < slots->childCount(); ++i) {
    engine::Transform* slot = slots->GetChild(i);
    if (setup && i < static_cast<int>(setup->listSpots.size()))
      if (engine::Transform* spot = setup->listSpots[static_cast<size_t>(i)].Get())
        slot->SetPositionAndRotation(spot->position(), spot->rotation());
    engine::GameObject* target = engine::GameObject::Create("Target " + std::to_string(i + 1));
    target->transform().SetPosition(slot->position() - engine::Vec3::Up * 3.0f);
    listEnemyTargets.push_back(&target->transform());
  }
}

// Swaps the station model and moves everything that depends on it. A null template keeps the
// current model.
void PlayerController::MountStation(engine::GameObject* stationTemplate) {
  Station* own = station.Get();
  if (!stationTemplate || !own) return;
  if (StationSetup* old = stationSetup.Get()) engine::Destroy(old->gameObject());
  engine::GameObject* model = engine::Instantiate(stationTemplate, own->transform(), false);
  model->transform().SetLocalPosition(engine::Vector3(0, 0, 0));
  // Searched from the new model rather than from the station, so that the setup of the old model
  // cannot be picked up.
  stationSetup = model->GetComponentInChildren<StationSetup>(true);
  UpdateTurretPositions();
  // The slots have just moved, so the camera has to follow the selected one.
  PlaceCameraOnSlot(currentIndex);
  model->SetActive(true);
}

void PlayerController::PlaceCameraOnSlot(int index) {
  if (engine::Transform* slot = Slot(index)) SmartCamera::CameraPosition = slot->position();
  if (engine::Transform* anchor = cameraPosition.Get())
    anchor->SetPosition(SmartCamera::CameraPosition + engine::Vec3::Up * camHeight);
}

// [SECTION] Selection

void PlayerController::SelectTurret(int index) {
  if (!ValidSlot(index)) return;
  UpgradeTurret* chosen = turretArray[static_cast<size_t>(index)].Get();
  if (!chosen) {
    SelectNothing(index);
    return;
  }
  // The previous turret is disabled before the new one is enabled. When the same slot is selected
  // again, both are the same turret, and the reverse order would leave it off.
  if (ValidSlot(currentIndex))
    if (UpgradeTurret* previous = turretArray[static_cast<size_t>(currentIndex)].Get()) previous->EnableTurret(false);
  SetWeapon(chosen->Weapon());
  ZWeapon* gun = weapon.Get();
  // A turret without a weapon predicts with speed 0 instead of keeping the previous turret's
  // speed.
  AmmoSpeed = gun ? gun->GetPredictSpeed() : 0;
  turretSystem = chosen->TurretSystem();
  ShooterTransform = turretSystem ? turretSystem->dummyBarrel.Get() : nullptr;
  currentIndex = index;
  currentTurret = chosen;
  chosen->EnableTurret(true);
  SmartCamera::aimPredict = true;
  if (CursorManager* cursors = cursorManager.Get()) cursors->ClearPredictSelection();
  if (engine::Transform* slot = Slot(index)) SmartCamera::CameraPosition = slot->position();
  if (SmartCamera* camera = smartCamera.Get()) camera->AssignTurret(Slot(index), chosen);
}

// A slot without a turret: the camera serves the slot, nothing fires, and mounting a turret
// there later selects it.
void PlayerController::SelectNothing(int index) {
  if (ValidSlot(currentIndex))
    if (UpgradeTurret* previous = turretArray[static_cast<size_t>(currentIndex)].Get()) previous->EnableTurret(false);
  engine::Log::Info("Slot " + std::to_string(index) + " holds no turret: nothing to aim with");
  // With no weapon set, DoShoot only records the trigger state.
  SetWeapon(nullptr);
  AmmoSpeed = 0;
  turretSystem = nullptr;
  ShooterTransform = nullptr;
  // The selection does move to the empty slot, so SwitchTurret continues from here.
  currentIndex = index;
  currentTurret = nullptr;
  SmartCamera::aimPredict = false;
  if (CursorManager* cursors = cursorManager.Get()) cursors->ClearPredictSelection();
  if (engine::Transform* slot = Slot(index)) SmartCamera::CameraPosition = slot->position();
  if (SmartCamera* camera = smartCamera.Get()) camera->AssignTurret(Slot(index), nullptr);
}

// Looks for the next occupied slot, wrapping from the last to the first. If no other slot holds a
// turret, the search returns to the current one after kSlotCount tries and the selection stays.
void PlayerController::SwitchTurret() {
  SoundManager::GetInstance()->PlayButtonClick();
  int index = currentIndex;
  for (int tries = 0; tries < kSlotCount; ++tries) {
    index = (index + 1) % kSlotCount;
    if (turretArray[static_cast<size_t>(index)]) break;
  }
  if (turretArray[static_cast<size_t>(index)] && index != currentIndex) SelectTurret(index);
}

// Keeps the controller's weapon and the one published in MatchHub the same during selection.
void PlayerController::SetWeapon(ZWeapon* selected) {
  weapon = selected;
  MatchHub::SelectedWeapon = selected;
}

// Replaces the turret of a slot with a copy of the template and selects it. It changes only the
// slot; the inventory is updated through the separate inventory methods.
void PlayerController::MountTurret(int index, UpgradeTurret* turretTemplate) {
  engine::Transform* slot = Slot(index);
  if (!ValidSlot(index) || !slot || !turretTemplate) return;
  auto& entry = turretArray[static_cast<size_t>(index)];
  if (UpgradeTurret* old = entry.Get()) {
    // Firing is stopped while the old weapon still exists.
    if (index == currentIndex)
      if (ZWeapon* gun = weapon.Get()) gun->Shoot(false);
    engine::Destroy(old->gameObject());
  }
  engine::GameObject* copy = engine::Instantiate(turretTemplate->gameObject(), slot, false);
  copy->transform().SetLocalPosition(engine::Vector3(0, 0, 0));
  copy->transform().SetLocalRotation(engine::Quat::Identity);
  copy->SetActive(true);
  copy->name = turretTemplate->gameObject()->name;
  UpgradeTurret* mounted = copy->GetComponent<UpgradeTurret>();
  // Stored before SelectTurret, which finds the turret through the array.
  entry = mounted;
  mounted->ApplyAll();
  SelectTurret(index);
}

void PlayerController::UnmountTurret(int index) {
  if (!ValidSlot(index) || !turretArray[static_cast<size_t>(index)]) return;
  if (index == currentIndex) {
    if (ZWeapon* gun = weapon.Get()) gun->Shoot(false);
    MatchHub::SelectedWeapon = nullptr;
  }
  // The slot is left empty and stays selected; no other turret is chosen here.
  DestroyTurret(index);
}

// Empties the slot without touching the selection, so a caller that needs a working turret must
// select one afterwards, as LoadTurrets does.
void PlayerController::DestroyTurret(int index) {
  if (!ValidSlot(index)) return;
  auto& entry = turretArray[static_cast<size_t>(index)];
  if (index == currentIndex)
    if (ZWeapon* gun = weapon.Get()) gun->Shoot(false);
  if (UpgradeTurret* turret = entry.Get()) engine::Destroy(turret->gameObject());
  entry = nullptr;
}

void PlayerController::DoShoot(bool fire) {
  IsShooting = fire;
  if (ZWeapon* gun = weapon.Get()) gun->Shoot(fire);
}

// [SECTION] Inventory

namespace {
// Slot ids in states count from 1, because 0 marks a turret that is owned but not mounted.
std::shared_ptr<TurretState> StateOf(const UpgradeTurret& turret, int slotId) {
  auto state = std::make_shared<TurretState>();
  turret.SaveDataToState(*state);
  state->isEnabled = true;
  state->slotId = slotId;
  return state;
}

// Copies every entry, so that play does not change the saved state. A missing list stays missing,
// and null entries keep their places.
RecordList<TurretState> CopyInventory(const RecordList<TurretState>& saved) {
  if (!saved) return std::nullopt;
  std::vector<std::shared_ptr<TurretState>> copies;
  copies.reserve(saved->size());
  for (const auto& entry : *saved) copies.push_back(entry ? entry->GetCopy() : nullptr);
  return copies;
}

void UnmountSlotEntry(std::vector<std::shared_ptr<TurretState>>& entries, int slotId) {
  for (const auto& entry : entries)
    if (entry && entry->slotId == slotId) {
      entry->slotId = 0;
      return;
    }
}
}  // namespace

// Builds the list on first use from the turrets standing in the slots. An existing list, even an
// empty one, is kept.
void PlayerController::InitInventory() {
  if (inventory) return;
  inventory.emplace();
  for (int i = 0; i < kSlotCount; ++i)
    if (UpgradeTurret* turret = turretArray[static_cast<size_t>(i)].Get()) inventory->push_back(StateOf(*turret, i + 1));
}

void PlayerController::UpdateInventory() {
  InitInventory();
  for (const auto& entry : *inventory) {
    // Skips unmounted entries and ids outside the slots. Id 3 belongs to turretArray[2].
    if (!entry || entry->slotId <= 0 || entry->slotId > kSlotCount) continue;
    if (UpgradeTurret* turret = turretArray[static_cast<size_t>(entry->slotId - 1)].Get()) turret->SaveDataToState(*entry);
  }
}

void PlayerController::InventoryAddNew(int index, UpgradeTurret* turret) {
  // The old turret's data is stored while its entry still names the slot; once its id is 0,
  // UpdateInventory would pass it over.
  UpdateInventory();
  UnmountSlotEntry(*inventory, index + 1);
  if (turret) inventory->push_back(StateOf(*turret, index + 1));
}

// Gives the slot to a turret state, moving the previous holder to id 0 first. If that holder is
// the same state, this order still ends with the right id. The state is not added to the list
// here.
void PlayerController::InventoryMount(int index, TurretState& mounted) {
  InitInventory();
  UnmountSlotEntry(*inventory, index + 1);
  mounted.slotId = index + 1;
}

// [SECTION] Best round results

CampaignState* PlayerController::GetCampaignState(int levelIndex) {
  if (!campaignStates) return nullptr;
  for (const auto& state : *campaignStates)
    if (state && state->level == levelIndex) return state.get();
  return nullptr;
}

spacetd::RoundScores* PlayerController::GetRoundScores(int levelIndex, int roundIndex) {
  CampaignState* level = GetCampaignState(levelIndex);
  return level ? level->GetRoundScores(roundIndex).get() : nullptr;
}

// Records a round result for the level, creating the list and the level's entry when needed. A
// lower score than the stored one is dropped, while an equal score replaces it along with its
// kills, accuracy and time.
void PlayerController::UpdateRoundScores(int levelIndex, int roundIndex, const RoundStat& stat) {
  if (!campaignStates) campaignStates.emplace();
  CampaignState* level = GetCampaignState(levelIndex);
  if (!level) {
    auto added = std::make_shared<CampaignState>();
    added->level = levelIndex;
    campaignStates->push_back(added);
    level = added.get();
  }
  if (spacetd::RoundScores* best = level->GetRoundScores(roundIndex).get(); best && stat.score < best->scores) return;
  level->UpdateScores(roundIndex, stat.score, stat.killed, stat.accuracy, stat.time);
}

// [SECTION] Saves

void PlayerController::LoadState(PlayerState& state) {
  // The difficulty comes first, because LoadProgress asks whether this is survival and writes the
  // round into the selected profile.
  SelectSurvivalProfile(state);
  NickName = state.nickName && !state.nickName->empty() ? *state.nickName : DefaultNickName;
  Credits = state.credits;
  Crystals = state.crystals;
  Scores = state.scores;
  RoundScores = 0;
  firstVersion = state.firstVersion.value_or("");
  // A copy, so results recorded during play do not alter the loaded state.
  campaignStates = state.GetCampaignCopy();
  notifier = Notifier::GetCopy(state.notifier.get());
  if (Station* own = station.Get()) own->LoadDataFromState(state);
  LoadProgress(state);
  notifier->CheckAndRestoreItems();
  LoadTurrets(state);
  // If the save has no inventory, this stays empty and InitInventory later builds it from the
  // mounted turrets.
  inventory = CopyInventory(state.inventory);
}

void PlayerController::SelectSurvivalProfile(const PlayerState& state) {
  // A fresh copy of the saved difficulty, carrying the saved progress.
  DynamicSpawner::SelectSaved(state.dynSpawner.get());
}

// Restores the current and the furthest round. It also updates the furthest round inside the
// passed state.
void PlayerController::LoadProgress(PlayerState& state) {
  WaveSpawner::levelIndex = state.level;
  WaveSpawner::roundIndex = state.round;
  LevelLibrary* library = LevelLibrary::GetInstance();
  // A save made after a finished round continues with the next one. In a campaign level of 10
  // rounds, finishing round 9 gives 10, which rolls over to round 0 of the next level. Survival
  // only counts up.
  if (state.roundFinished) {
    ++WaveSpawner::roundIndex;
    LevelProfile* level = library ? library->GetLevel(WaveSpawner::levelIndex) : nullptr;
    if (!DynamicSpawner::IsSurvival() && level && WaveSpawner::roundIndex >= level->maxRounds) {
      ++WaveSpawner::levelIndex;
      WaveSpawner::roundIndex = 0;
    }
  }
  if (DifficultProfile* profile = DynamicSpawner::selectedProfile.get()) profile->round = WaveSpawner::roundIndex;
  // The level is compared first and the round only within the same level. With the furthest point
  // at level 2, round 7, reaching level 3, round 0 moves it, while replaying level 2, round 5 does
  // not.
  if (WaveSpawner::levelIndex > state.maxLevel) {
    state.maxLevel = WaveSpawner::levelIndex;
    state.maxRound = WaveSpawner::roundIndex;
  } else if (WaveSpawner::levelIndex == state.maxLevel && WaveSpawner::roundIndex > state.maxRound) {
    state.maxRound = WaveSpawner::roundIndex;
  }
  WaveSpawner::maxLevelIndex = state.maxLevel;
  WaveSpawner::maxRoundIndex = state.maxRound;
  // Every level before the furthest one counts as completed; the furthest itself is not marked
  // here.
  for (int index = 0; index < state.maxLevel; ++index)
    if (LevelProfile* level = library ? library->GetLevel(index) : nullptr; level && !level->WasCompleted())
      level->SetCompleted();
}

// Rebuilds the slots from the save. Each mount also selects its slot, so the final choice is made
// after the loop. Slots beyond the saved list keep the turrets they have.
void PlayerController::LoadTurrets(PlayerState& state) {
  TurretLibrary* catalogue = TurretLibrary::GetInstance();
  bool missing = false;
  int lastMounted = -1;
  size_t count = state.listTurrets ? state.listTurrets->size() : 0;
  for (size_t k = 0; k < count && k < static_cast<size_t>(kSlotCount); ++k) {
    TurretState* entry = (*state.listTurrets)[k].get();
    int slot = static_cast<int>(k);
    bool enabled = entry && entry->isEnabled;
    if (enabled && entry->turretName == kRenamedPlasmaBarrager) entry->turretName = kPlasmaBarrager;
    UpgradeTurret* known =
        enabled && catalogue && entry->turretName ? catalogue->GetTurretByName(*entry->turretName) : nullptr;
    if (known) {
      MountTurret(slot, known);
      // The saved data goes onto the mounted copy, after MountTurret has applied the template's
      // own values.
      if (UpgradeTurret* mounted = turretArray[k].Get()) mounted->LoadDataFromState(*entry);
      lastMounted = slot;
      continue;
    }
    if (enabled) missing = true;
    // A disabled, null or unknown entry leaves its slot empty, even if the scene had placed a
    // turret there.
    DestroyTurret(slot);
  }
  // A missing turret, or a saved selection on an empty slot, falls back to the last slot that
  // got a turret; with none, the selection stays on a slot without a weapon.
  int wanted = missing ? lastMounted : state.turretIndex;
  // If the save selects slot 2 but only slots 0 and 1 received turrets, wanted becomes 1.
  if (!ValidSlot(wanted) || !turretArray[static_cast<size_t>(wanted)]) wanted = lastMounted;
  if (ValidSlot(wanted))
    SelectTurret(wanted);
  else
    SelectNothing(ValidSlot(state.turretIndex) ? state.turretIndex : 1);
}

// Collects notices of new skins and turrets and opens the window only if at least one tile was
// made. The return value tells whether it opened.
bool PlayerController::CheckAndNotify(bool justLoaded) {
  PlayerUI* hud = PlayerUI::instance();
  NotifyWindow* window = hud ? hud->notifyWindow.Get() : nullptr;
  if (!window) return false;
  // Clearing also resets HasItems, which decides below whether the window opens.
  window->ClearItems();
  window->CheckSkins();
  if (notifier) {
    if (auto turrets = notifier->GetNewTurrets()) {
      for (UpgradeTurret* turret : *turrets) window->AddTurret(*turret);
      notifier->TurretsNotified(*turrets);
    }
  }
  if (!window->HasItems()) return false;
  // Set before activation, because opening the window starts the scrolling routine that chooses
  // its wait from this flag.
  window->JustLoaded = justLoaded;
  window->gameObject()->SetActive(true);
  return true;
}

// Restarts from the beginning of the current attempt. Survival gets a new copy of its difficulty,
// and the campaign goes back to the state that Init remembered.
void PlayerController::Restart() {
  SoundManager::GetInstance()->PlayButtonClick();
  if (DifficultProfile* profile = DynamicSpawner::selectedProfile.get()) {
    // A fresh start at the same difficulty.
    const DifficultProfile* listed = DynamicSpawner::FindListedProfile(profile->name);
    // The listed profile is copied, so progress is written to the copy and not the list. A profile
    // that is not listed is copied as it stands, with its current values.
    DynamicSpawner::SetProfile(std::make_shared<DifficultProfile>(listed ? *listed : *profile));
  } else {
    SaveSystem::loadState = SaveSystem::lastState;
  }
  DarkLoader::Fade(1, true, 0);
}

}  // namespace spacetd
