// Campaign2: start-up, round flow, progression, saves and the HUD filter of the second campaign.
#include "campaign2/Campaign2.h"

#include <algorithm>

#include "campaign2/AiSettings.h"
#include "campaign2/ColorWidget.h"
#include "campaign2/HeatWidget.h"
#include "campaign2/Hyperdrive.h"
#include "campaign2/ModularHealth.h"
#include "campaign2/ModuleController.h"
#include "campaign2/ModuleWidget.h"
#include "campaign2/PowerWidget.h"
#include "campaign2/RepairWidget.h"
#include "campaign2/ShipModule.h"
#include "campaign2/UIModulesHealth.h"
#include "campaign2/UIWidget.h"
#include "core/DeviceIdentity.h"
#include "core/MusicPlayer.h"
#include "core/PlayerBase.h"
#include "core/PlayerState.h"
#include "core/PlayerStats.h"
#include "leaderboards/DreamloScores.h"
#include "core/SfxManager.h"
#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "frontend/SaveSystem2.h"
#include "frontend/SettingsFlat.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/Text.h"
#include "rounds/PlayerController.h"

namespace spacetd {

// Null means that Awake starts with the first listed chapter. Being static, it can be set before a
// campaign object exists.
C2Profile* Campaign2::InitialCampaign = nullptr;
// The static events outlive any one campaign object, which is why OnDestroy has to empty them.
engine::Event<> Campaign2::OnCloseAll;
engine::Event<> Campaign2::OnStart;
engine::Event<EEndType> Campaign2::OnEnd;
engine::Event<C2Profile*, int> Campaign2::OnRoundSet;
engine::Event<tavro::CampaignState&> Campaign2::OnSave;
engine::Event<tavro::CampaignState&> Campaign2::OnLoad;
engine::Event<> Campaign2::OnLoaded;


// Gives -1 for a profile that is not listed. FillState stores that value as it is, and ReadState
// later brings it up to chapter 0.
int Campaign2::ProfileIndex(const C2Profile* profile) const {
  for (size_t i = 0; i < listCampaigns.size(); ++i)
    if (listCampaigns[i] == profile) return static_cast<int>(i);
  return -1;
}

// Null entries are skipped, and of two chapters with the same name the first wins.
C2Profile* Campaign2::ProfileByName(const std::string& name) const {
  for (C2Profile* profile : listCampaigns)
    if (profile && profile->name == name) return profile;
  return nullptr;
}

// [SECTION] Start-up, in the one order that also orders the events' handlers

void Campaign2::Awake() {
  // Set before the parts are initialised, because they reach the campaign through Instance().
  instance_ = this;
  PlayerController::Player_ID = DeviceIdentity::PlayerId();
  PlayerController::firstVersion = engine::Application::version;
  SettingsFlat::InitLoad();
  SaveSystem2::Init();
  // Created ahead of the parts and saves: FillState and ReadState use this record without a null
  // check.
  playerStats_ = std::make_shared<PlayerStats>();
  if (DreamloScores* boards = scores.Get()) boards->InitDreamlo();

  WindowOpened = false;
  Mode = ECampaignMode::Warp;
  CameraMode = ECameraMode::Ship;
  ModuleController* own = ship.Get();
  if (own) PlayerController::ShooterTransform = own->transform();

  // This event belongs to the Hyperdrive class rather than to this object, so OnDestroy must
  // remove the handler by its handle.
  flashSubscription_ = Hyperdrive::OnHyperFlash.Subscribe([this](bool inHyper) { OnHyperFlash(inHyper); }, this);
  if (own) own->OnModuleDestroyed.Subscribe([this](ShipModule* module) { OnModuleDestroyed(module); }, this);

  SetActive(starField, false);
  SetActive(environment, false);
  if (!inventory) inventory = std::make_shared<std::vector<TurretState2Ptr>>();

  // Start-up takes two passes: all InitInstance calls come before the first Init. The results
  // window, for one, subscribes in InitInstance, so events raised later in Awake find its handlers
  // in place.
  if (own) own->InitInstance();
  if (ColorWidget* colors = colorWidget.Get()) colors->InitInstance();
  if (C2Part* part = roundDirector.Get()) part->InitInstance();
  if (C2Part* part = resultsWindow.Get()) part->InitInstance();
  if (PowerWidget* power = powerWidget.Get()) power->InitInstance();
  if (RepairWidget* repair = repairWidget.Get()) repair->InitInstance();
  if (C2Part* part = defeatWindow.Get()) part->InitInstance();
  if (HeatWidget* heat = heatWidget.Get()) heat->InitInstance();
  if (UIModulesHealth* bars = modulesHealth.Get()) bars->InitInstance();

  if (own) own->Init();
  if (C2Part* part = resultsWindow.Get()) part->Init();
  if (PowerWidget* power = powerWidget.Get()) power->Init();
  if (C2Part* part = roundDirector.Get()) part->Init();
  if (C2Part* part = defeatWindow.Get()) part->Init();
  if (HeatWidget* heat = heatWidget.Get()) heat->Init();
  if (UIModulesHealth* bars = modulesHealth.Get()) bars->Init();
  if (UIWidget* menu = spotMenu.Get()) menu->Init();
  if (AiSettings* editor = aiSettings.Get()) editor->Init();
  if (ModuleWidget* editor = moduleWidget.Get()) editor->Init();

  // Runs after both passes, so that parts listening to OnRoundSet hear of the first round. With no
  // chapters listed, no round is selected.
  if (!listCampaigns.empty()) SelectRound(InitialCampaign ? InitialCampaign : listCampaigns[0], 0);
  if (PowerWidget* power = powerWidget.Get()) {
    // The default split is applied before its cooling rate is read; the subscription then passes
    // on later changes.
    power->ButDefault();
    // The weapons' overheat times count on the scene's cooling rate: here it is the power split's.
    PlayerBase::coolingRateValue = power->CoolingRate;
    power->OnCoolingChange.Subscribe([](float rate) { PlayerBase::coolingRateValue = rate; }, this);
  }
  FilterButtons(Mode, CameraMode, EWidgetType::Turret);

  // The starting totals are set before a pending save is loaded, so the save's own values replace
  // them.
  PlayerController::Scores = 0;
  PlayerController::Credits = kStartCredits;
  PlayerController::Crystals = kStartCrystals;

  OnCloseAll.Invoke();
  if (own) own->ShowEditMode(EWidgetType::Turret);
  if (Hyperdrive* drive = hyperdrive.Get()) drive->Init();

  if (LoadedState) {
    // The pending state is cleared before it is loaded, so it is taken up just once.
    tavro::CampaignStatePtr state = LoadedState;
    LoadedState = nullptr;
    LoadState(state);
  }
  SetWarpStatus(true);
}

// If another campaign has already become the instance, this one removes its own flash handler and
// stops there. Clearing the shared events then would also silence the newer campaign.
void Campaign2::OnDestroy() {
  Hyperdrive::OnHyperFlash.Unsubscribe(flashSubscription_);
  if (instance_.Get() != this) return;
  instance_ = nullptr;
  // The scene's parts go with it; nothing may keep hearing a campaign that is over.
  ClearEvents();
}

void Campaign2::ClearEvents() {
  OnCloseAll.Clear();
  OnStart.Clear();
  OnEnd.Clear();
  OnRoundSet.Clear();
  OnSave.Clear();
  OnLoad.Clear();
  OnLoaded.Clear();
}

// The hand-aimed turret has no bot to cool it: it cools at the power split's rate, like the others
// (the HUD heat bar does it where the scene has one).
void Campaign2::FixedUpdate() {
  UpgradeTurret* aimed = SelectedTurret.Get();
  PowerWidget* power = powerWidget.Get();
  if (!aimed || !power || heatUpdater) return;
  // The rate is per second and is scaled to the physics step: a rate of 5 with a step of 0.02
  // cools by 0.1.
  if (ZWeapon* weapon = aimed->Weapon()) weapon->DoCooling(power->CoolingRate * engine::Time::fixedDeltaTime());
}

// [SECTION] Rounds

void Campaign2::SelectRound(C2Profile* profile, int round) {
  // The round is kept both here and in the profile's RoundIndex, which RoundCompleted and
  // FilterButtons read, so the two must change together. The number is not checked here; callers
  // pass a valid one. Without a profile the label is blank, and listeners still get the event.
  selectedRound = round;
  selectedCampaign = profile;
  if (profile) profile->RoundIndex = round;
  if (engine::GameObject* label = textRoundName.Get())
    if (auto* text = label->GetComponent<engine::Text>()) text->text = profile ? profile->GetName(round) : "";
  OnRoundSet.Invoke(profile, round);
}

// Mode changes first because StopTurretCamera reads it to choose the edit mode and buttons. When
// the animation is skipped, the flash is raised directly.
void Campaign2::SetWarpStatus(bool skipWarpAnimation) {
  Mode = ECampaignMode::Warp;
  if (CameraMode == ECameraMode::Turret) StopTurretCamera(false);
  if (Hyperdrive* drive = hyperdrive.Get()) {
    drive->SetHyperdrive(true, skipWarpAnimation);
    if (skipWarpAnimation) drive->InvokeFlash();
  }
  PlayerController::AmmoSpeed = 100;
  if (ModuleController* own = ship.Get()) PlayerController::ShooterTransform = own->transform();
}

// Leaves warp and starts the battle. The check on Mode makes a second press do nothing, so a round
// cannot start twice.
void Campaign2::butWarp() {
  if (Mode != ECampaignMode::Warp) return;
  OnCloseAll.Invoke();
  SelectMusic(MusicPlayer::kLayerCombat);
  if (Hyperdrive* drive = hyperdrive.Get()) drive->SetHyperdrive(false, false);
  Mode = ECampaignMode::Battle;
  FilterButtons(Mode, CameraMode, EWidgetType::Turret);
  PlayerController::AmmoSpeed = 100;
  if (ModuleController* own = ship.Get()) {
    PlayerController::ShooterTransform = own->transform();
    own->ShowEditMode(EWidgetType::Turret);
  }
  // The save precedes OnStart, whose handler in the results window resets the stats. It therefore
  // holds the state before the round, and Restart can return to it.
  DoAutoSave(false);
  OnStart.Invoke();
}

// Moves the given chapter and round one step on, without touching the selection itself. With 10
// rounds, 8 becomes 9, and 9 becomes round 0 of the next chapter. If no next chapter is named or
// found, it stays at 9, so the last round repeats.
void Campaign2::Advance(C2Profile*& chapter, int& round) const {
  if (!chapter) return;
  if (round + 1 < chapter->maxRounds) {
    ++round;
    return;
  }
  if (C2Profile* next = chapter->nextCampaign.empty() ? nullptr : ProfileByName(chapter->nextCampaign)) {
    chapter = next;
    round = 0;
  }
}

// The autosave comes before the selection moves on: it stores the finished round with its flag,
// and ReadState advances it on loading. Saving after the advance would skip a round.
void Campaign2::RoundCompleted() {
  DoAutoSave(true);
  SetWarpStatus(false);
  SelectMusic(MusicPlayer::kLayerCalm);
  OnEnd.Invoke(EEndType::Win);
  if (ModuleController* own = ship.Get()) own->ShowEditMode(EWidgetType::Turret);
  C2Profile* chapter = selectedCampaign;
  int round = chapter ? chapter->RoundIndex : selectedRound;
  Advance(chapter, round);
  SelectRound(chapter, round);
  // Filtered after SelectRound, because the module button depends on the new RoundIndex.
  FilterButtons(Mode, CameraMode, EWidgetType::Turret);
}

// Neither saves nor changes the mode, so lastState still holds the state that Restart goes back
// to.
void Campaign2::InvokeDefeat() {
  SelectMusic(MusicPlayer::kLayerCalm);
  OnEnd.Invoke(EEndType::Defeat);
}

// Goes back to the latest save or load, whichever came last. Without one, just the defeat flag is
// cleared.
void Campaign2::Restart() {
  defeatShown_ = false;
  if (lastState) LoadState(lastState);
}

// The camera leaves a turret whose module is destroyed, before the defeat check. Defeat is raised
// when no turret is left alive, and the flag holds back repeats as further modules fall, until a
// restart or a load clears it.
void Campaign2::OnModuleDestroyed(ShipModule* module) {
  ModuleController* own = ship.Get();
  UpgradeTurret* aimed = SelectedTurret.Get();
  if (aimed && module && CameraMode == ECameraMode::Turret && aimed->GetComponentInParent<ShipModule>(true) == module)
    StopTurretCamera(false);
  if (!own || own->GetAliveTurrets() > 0 || defeatShown_) return;
  defeatShown_ = true;
  OnDefeat.Invoke();
}

// Moves the ship between two distant places: 5000 units down in hyperspace, 1000 back outside it.
// Scenery and star field show outside hyperspace, and module damage is refreshed on arrival there.
void Campaign2::OnHyperFlash(bool inHyper) {
  ModuleController* own = ship.Get();
  if (own) {
    own->transform()->SetPosition(inHyper ? engine::Vec3::Down * 5000.0f : engine::Vec3::Back * 1000.0f);
    own->transform()->SetRotation(engine::Quat::Identity);
    if (!inHyper) own->UpdateModuleDamage();
  }
  SetActive(environment, !inHyper);
  SetActive(starField, !inHyper);
}

// [SECTION] Saves

tavro::CampaignStatePtr Campaign2::CreateState(const std::string& name, bool roundFinished, bool isAutosave) {
  auto state = std::make_shared<tavro::CampaignState>();
  state->name = name;
  state->roundFinished = roundFinished;
  state->autoSave = isAutosave;
  FillState(*state);
  // Listeners add their parts after the campaign's own fields are filled, and the state is handed
  // to the save system once they are done.
  OnSave.Invoke(*state);
  SaveSystem2::AddState(state);
  return state;
}

// The result also becomes lastState, so Restart returns to the newest save. The flag picks the
// save's name and tells ReadState whether to move on a round.
void Campaign2::DoAutoSave(bool isRoundFinished) {
  lastState = CreateState(isRoundFinished ? kAfterFinish : kBeforeStart, isRoundFinished, true);
}

// Saved as not finished, so loading it resumes at the same round.
void Campaign2::DoCustomSave(const std::string& name) { lastState = CreateState(name, false, false); }

void Campaign2::FillState(tavro::CampaignState& state) {
  state.firstVersion = PlayerController::firstVersion;
  state.currentVersion = engine::Application::version;
  state.nickName = PlayerController::NickName;
  state.scores = PlayerController::Scores;
  state.credits = PlayerController::Credits;
  state.crystals = PlayerController::Crystals;
  state.stats = std::make_shared<tavro::PlayerStatsState>(*playerStats_);
  state.stats->nickName = PlayerController::NickName;
  state.dateTime = PlayerState::DateTimeNow();
  state.level = ProfileIndex(selectedCampaign);
  state.round = selectedRound;
  std::vector<TurretState2Ptr> copies;
  // Entries are copied, so later changes to the inventory leave the saved state as it was.
  for (const TurretState2Ptr& entry : *inventory)
    if (entry) copies.push_back(entry->GetCopy());
  state.inventory = std::move(copies);
}

// The campaign's own fields are read first, then OnLoad lets the parts read theirs, and OnLoaded
// follows when they have. The given state becomes lastState, so a defeat after loading restarts
// from it. A null state changes nothing.
void Campaign2::LoadState(const tavro::CampaignStatePtr& state) {
  if (!state) return;
  // The camera rig leaves a turret's spot before the load replaces the modules under it.
  if (CameraMode == ECameraMode::Turret) StopTurretCamera(false);
  if (SfxManager* effects = SfxManager::Instance()) effects->Clear();
  ReadState(*state);
  OnLoad.Invoke(*state);
  OnLoaded.Invoke();
  lastState = state;
  defeatShown_ = false;
  // ReadState sets the bare fields; this call brings the label, the profile's RoundIndex and the
  // OnRoundSet listeners into line with them.
  SelectRound(selectedCampaign, selectedRound);
  SetWarpStatus(true);
  FilterButtons(Mode, CameraMode, EWidgetType::Turret);
  if (ModuleController* own = ship.Get()) own->ShowEditMode(EWidgetType::Turret);
}

// A save's chapter and round come from outside: one out of range is taken as the nearest valid
// one (and said so), never used to index the chapter list.
void Campaign2::ReadState(const tavro::CampaignState& state) {
  PlayerController::NickName = state.nickName.value_or(PlayerController::DefaultNickName);
  PlayerController::Scores = state.scores;
  PlayerController::Credits = state.credits;
  PlayerController::Crystals = state.crystals;
  // A save without stats leaves the current counters as they are.
  if (state.stats) {
    playerStats_->shots = state.stats->shots;
    playerStats_->ammoHits = state.stats->ammoHits;
    playerStats_->laserHits = state.stats->laserHits;
    playerStats_->kills = state.stats->kills;
  }
  if (listCampaigns.empty()) return;
  // With 5 chapters, level 7 becomes 4 and -1 becomes 0; in a chapter of 10 rounds, round 12
  // becomes 9. The round's clamp needs maxRounds to be at least 1.
  int level = std::clamp(state.level, 0, static_cast<int>(listCampaigns.size()) - 1);
  C2Profile* chapter = listCampaigns[static_cast<size_t>(level)];
  int round = std::clamp(state.round, 0, chapter->maxRounds - 1);
  if (level != state.level || round != state.round)
    engine::Log::Warning("The save \"" + state.name.value_or("") + "\" names chapter " + std::to_string(state.level) +
                         " round " + std::to_string(state.round) + ", which do not exist; it continues at chapter " +
                         std::to_string(level) + " round " + std::to_string(round));
  selectedRound = round;
  selectedCampaign = chapter;
  if (!inventory) inventory = std::make_shared<std::vector<TurretState2Ptr>>();
  // The old inventory is replaced by copies, so play does not alter the loaded state and Restart
  // can read it again.
  inventory->clear();
  if (state.inventory)
    for (const TurretState2Ptr& entry : *state.inventory)
      if (entry) inventory->push_back(entry->GetCopy());
  // A save made after a win names the round just won, so loading continues at the one after it.
  if (state.roundFinished) Advance(selectedCampaign, selectedRound);
}

// Enabled is set after the turret has written its data, so a new entry starts enabled whatever the
// turret stored. The inventory must exist, which Awake ensures.
void Campaign2::InventoryAddNew(UpgradeTurret& turret) {
  auto entry = std::make_shared<TurretState2>();
  turret.SaveDataToState(*entry);
  entry->isEnabled = true;
  inventory->push_back(entry);
}

// [SECTION] HUD

void Campaign2::SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* own = object.Get()) own->SetActive(active);
}

void Campaign2::FilterButtons(ECampaignMode mode, ECameraMode cameraMode, EWidgetType widgetType) {
  // Visibility follows from the arguments and the selected chapter, so callers run this again
  // after changing mode, camera or round.
  bool shipView = cameraMode == ECameraMode::Ship;
  bool warp = mode == ECampaignMode::Warp;
  // With minRoundForModules at 3, rounds 0 to 2 hide the module button, and from 3 on it shows in
  // the ship view during warp.
  bool modules = shipView && warp && showButtonModules && selectedCampaign &&
                 selectedCampaign->RoundIndex >= selectedCampaign->minRoundForModules;
  for (auto* button : {&buttonTurretMode, &buttonAiMode, &buttonPowerMode}) SetActive(*button, shipView);
  SetActive(buttonModuleMode, modules);
  SetActive(buttonPaletteMode, shipView && warp);
  SetActive(buttonWarp, shipView && warp);
  SetActive(buttonScreenshotMode, shipView && widgetType == EWidgetType::Turret);
  // The fire controls belong to the turret view in either mode, while the counters below depend on
  // warp alone, whatever the camera.
  for (auto* element : {&buttonFire, &buttonSwitch, &heatBars}) SetActive(*element, cameraMode == ECameraMode::Turret);
  for (auto* element : {&scoreCounter, &resourceCounter, &roundInfoObject}) SetActive(*element, warp);
}

void Campaign2::SelectMusic(int layer) {
  // The layer is noted even when no music player exists.
  musicLayer = layer;
  if (MusicPlayer* music = MusicPlayer::GetInstance()) music->SelectLayer(layer);
}

// Opening a window hides the HUD and switches the music; closing restores both according to the
// current mode. Edit mode returns in the ship view alone, since a turret's view runs without it.
void Campaign2::FullWindow(bool opened) {
  WindowOpened = opened;
  if (opened) {
    SelectMusic(MusicPlayer::kLayerWindow);
  } else {
    SelectMusic(Mode == ECampaignMode::Battle ? MusicPlayer::kLayerCombat : MusicPlayer::kLayerCalm);
  }
  // These elements are hidden by a scale of 0 and stay active, whereas those in listDisabled are
  // deactivated.
  for (const auto& rect : listScaled)
    if (engine::GameObject* own = rect.Get()) own->transform().SetLocalScale(engine::Vector3(opened ? 0.0f : 1.0f));
  for (const auto& element : listDisabled) SetActive(element, !opened);
  ModuleController* own = ship.Get();
  if (opened) {
    if (own) own->HideEditMode();
    return;
  }
  if (own && CameraMode == ECameraMode::Ship) own->ShowEditMode(own->WidgetType);
  // Comes after the elements were reactivated, so the filter has the last word on the buttons it
  // governs.
  FilterButtons(Mode, CameraMode, own ? own->WidgetType : EWidgetType::Turret);
}

// Resuming sets the time scale to 1 rather than to an earlier value, and pausing twice has no
// further effect.
void Campaign2::SetPause(bool pause) { engine::Time::SetTimeScale(pause ? 0.0f : 1.0f); }

}  // namespace spacetd
