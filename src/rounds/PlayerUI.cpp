// PlayerUI: visibility of the HUD's parts, the start buttons, the caption and the heat bar.
#include "rounds/PlayerUI.h"

#include "frontend/IngameMenu.h"
#include "platform/engine/World.h"

#include "core/MatchHub.h"
#include "core/MusicPlayer.h"
#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "frontend/LanguageManager.h"
#include "frontend/SettingsFlat.h"
#include "rounds/DynamicSpawner.h"
#include "rounds/HeatSlider.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/PlayerController.h"
#include "rounds/ResultsWindow.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {


namespace {

void Show(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// Takes part references of component types and switches the object that carries the component. A
// reference to a game object picks the non-template overload below, because C++ prefers an exact
// non-template match. An unset reference is skipped, so a scene may leave parts unwired.
template <class T>
void Show(const engine::Ref<T>& part, bool shown) {
  if (T* found = part.Get()) found->gameObject()->SetActive(shown);
}

void Show(const engine::Ref<engine::GameObject>& part, bool shown) { Show(part.Get(), shown); }

// A squashed layer keeps running: its cursor animations and markers go on.
void Squash(const engine::Ref<engine::GameObject>& layer, bool shown) {
  // Scaling x to 0 flattens the layer out of sight while its object stays active. SetActive(false)
  // would stop its scripts as well.
  if (engine::GameObject* object = layer.Get())
    object->transform().SetLocalScale(shown ? engine::Vector3(1, 1, 1) : engine::Vector3(0, 1, 1));
}

void SelectMusic(int layer) {
  if (MusicPlayer* music = MusicPlayer::GetInstance()) music->SelectLayer(layer);
}

// Either spawner counts, so the same test serves campaign and survival.
bool RoundRunning() {
  return WaveSpawner::RoundState == ERoundState::Started || DynamicSpawner::RoundState == ERoundState::Started;
}

bool SurvivalNotBegun() { return DynamicSpawner::RoundState == ERoundState::New; }

}  // namespace

// [SECTION] Life cycle

void PlayerUI::Awake() {
  // The first HUD keeps the instance. A later one destroys itself and returns before it subscribes
  // or touches the windows.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  // This must precede ButtonStartEnabled below, which reaches the HUD through instance() and would
  // do nothing while it is null. levelLibrary must be set before that call too, because the
  // caption it refreshes reads the level from there.
  instance_ = this;
  // The caption and the start-wave text are written by the HUD, not by labels: they follow a
  // language change here.
  LanguageManager::OnLanguageChanged.Subscribe([this] { DoUpdateRoundInfo(); }, this);
  SettingsFlat::InitLoad();
  Show(resultWindow, false);
  levelLibrary = LevelLibrary::GetInstance();
  ButtonStartEnabled(true);
}

void PlayerUI::Start() { SettingsFlat::ApplyAudio(); }

void PlayerUI::OnEnable() {
  // Brings the bar to the current weapon's heat on enabling, so it does not keep an old reading.
  // With no turret selected, or a turret without a weapon, the bar is left as it is.
  UpgradeTurret* turret = PlayerController::currentTurret.Get();
  if (ZWeapon* weapon = turret ? turret->Weapon() : nullptr)
    if (HeatSlider* bar = heatSlider.Get()) bar->UpdateSlider(weapon->HeatFactor, weapon->HeatFactor2);
  HeatFillSpeed = heatFillSpeed;
  HeatAddSpeed = heatAddSpeed;
}

void PlayerUI::OnDestroy() {
  // The subscribed lambda captures this, so it must be gone before the object is.
  LanguageManager::OnLanguageChanged.UnsubscribeOwner(this);
  // A duplicate destroyed in Awake also ends here. The check keeps it from clearing the surviving
  // HUD's instance.
  if (instance_.Get() == this) instance_ = nullptr;
}

// [SECTION] The round-time view and the window state

void PlayerUI::ShowRoundInfo(bool value) {
  if (PlayerUI* hud = instance()) hud->DoShowRoundInfo(value);
}

void PlayerUI::DoShowRoundInfo(bool value) {
  Show(playerCursor, value);
  // In survival the message belongs only to the time before the run begins. In the campaign it
  // follows the view.
  Show(roundMessage, DynamicSpawner::IsSurvival() ? value && SurvivalNotBegun() : value);
  Squash(cursorLayer, value);
  Squash(aimLayer, value);
  if (!value)
    SelectMusic(MusicPlayer::kLayerWindow);
  else
    SelectMusic(RoundRunning() ? MusicPlayer::kLayerCombat : MusicPlayer::kLayerCalm);
}

void PlayerUI::SetWindowEnabled(bool showWindow, bool showResources) {
  PlayerUI* hud = instance();
  if (!hud) return;
  hud->SetWindowState(showWindow, showResources);
  // With a window closed, the music depends on whether a match hub exists, not on RoundRunning()
  // as in DoShowRoundInfo. Both select a layer, so when both are called the later call decides.
  int closed = MatchHub::Instance() ? MusicPlayer::kLayerCombat : MusicPlayer::kLayerCalm;
  SelectMusic(showWindow ? MusicPlayer::kLayerWindow : closed);
}

void PlayerUI::SetWindowState(bool showWindow, bool showResources) {
  for (const auto& part : listToHide) Show(part, !showWindow);
  Show(playerResources, showResources);
  // The buffs panel is hidden by scale, so its object stays active while a window is open.
  if (engine::GameObject* buffs = playerBuffs.Get())
    buffs->transform().SetLocalScale(showWindow ? engine::Vector3(0, 0, 0) : engine::Vector3(1, 1, 1));
  // The campaign deactivates the layers, while survival only squashes them so that they keep
  // running. DoShowRoundInfo squashes in both modes, so a campaign layer is visible only when it
  // is active and also has full scale.
  if (!DynamicSpawner::IsSurvival()) {
    Show(cursorLayer, !showWindow);
    Show(aimLayer, !showWindow);
    Show(roundMessage, !showWindow);
  } else {
    Squash(cursorLayer, !showWindow);
    Squash(aimLayer, !showWindow);
    Show(roundMessage, !showWindow && SurvivalNotBegun());
  }
}

void PlayerUI::CloseAllWindows() {
  for (const auto& window : listWindow)
    if (engine::GameObject* object = window.Get(); object && object->activeSelf()) object->SetActive(false);
}

// [SECTION] Start buttons and caption

void PlayerUI::ButtonStartEnabled(bool value) {
  if (PlayerUI* hud = instance()) hud->DoButtonStartEnabled(value);
}

void PlayerUI::DoButtonStartEnabled(bool value) {
  // Saving is offered only between first-campaign rounds: a save taken mid-round, or in survival,
  // would keep the round's earnings and play the round again when loaded.
  if (IngameMenu* menu = engine::World::FindObjectOfType<IngameMenu>(true))
    menu->showSave = value && !DynamicSpawner::IsSurvival();
  // Campaign: the start buttons, message and wave text appear and vanish together with value, and
  // the survival-only buttons stay hidden.
  if (!DynamicSpawner::IsSurvival()) {
    Show(buttonAdEffect, false);
    Show(buttonStartSurvive, false);
    for (const auto* button : {&buttonStart, &buttonSelectLevel, &buttonTop100, &buttonShop, &buttonUpgrade})
      Show(*button, value);
    Show(buttonsLayer2, value);
    Show(roundMessage, value);
    Show(textStartWave, value);
  } else {
    // The ad button needs a run that has begun, a false value and a gold multiplier still at 1.
    // With a multiplier of 2, for example, it stays hidden.
    Show(buttonAdEffect, !value && !SurvivalNotBegun() && PlayerController::GoldMultiplier == 1);
    Show(buttonStartSurvive, value && SurvivalNotBegun());
    Show(roundMessage, value && SurvivalNotBegun());
    Show(buttonStart, false);
    Show(buttonSelectLevel, false);
    // Survival keeps these three available whatever value is, so they can be used while waves run.
    for (const auto* button : {&buttonTop100, &buttonShop, &buttonUpgrade}) Show(*button, true);
    Show(buttonsLayer2, true);
    Show(textStartWave, true);
  }
  if (engine::Text* label = textLevelInfo.Get()) {
    label->font = LanguageManager::FontFor(false);
    label->fontSize = LanguageManager::MenuTexts().textFontSize;
  }
  DoUpdateRoundInfo();
}

// Survival's caption names the difficulty and the round being played, as the campaign's names
// its level and round: "Survival: Hard, Round #3".
std::string PlayerUI::SurvivalCaption(const LanguageProfileGame& texts) {
  const DifficultProfile* profile = DynamicSpawner::Profile();
  if (!profile) return texts.titleSurvive;
  // The listed difficulties go by the menu's names for them; any other by its own name, if any.
  const LanguageProfileMenu& menu = LanguageManager::MenuTexts();
  // The order must match ListedProfiles(), since the index of the matching profile picks the name.
  // The loop stops at the shorter of the two lists, so a fourth listed profile keeps its own name.
  const std::string* names[] = {&menu.butRelaxing, &menu.butHard, &menu.butExtreme};
  std::string difficulty = profile->name;
  const std::vector<DifficultProfile>& listed = DynamicSpawner::ListedProfiles();
  for (size_t i = 0; i < listed.size() && i < std::size(names); ++i)
    if (listed[i].name == profile->name) difficulty = *names[i];
  std::string caption = texts.titleSurvive;
  // A profile with an empty name that is not listed adds no difficulty, giving "Survival, Round
  // #3" in English.
  if (!difficulty.empty()) caption += ": " + difficulty;
  // roundIndex counts from 0 and the player sees it from 1, so index 2 reads as #3.
  return caption + ", " + texts.titleRound + " #" + std::to_string(WaveSpawner::roundIndex + 1);
}

void PlayerUI::UpdateRoundInfo() {
  if (PlayerUI* hud = instance()) hud->DoUpdateRoundInfo();
}

void PlayerUI::DoUpdateRoundInfo() {
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  std::string caption, startWave = texts.txtPrepareWave;
  LevelLibrary* library = levelLibrary.Get();
  // Null when there is no library or it has no level for this index. Outside survival that selects
  // the end texts below.
  LevelProfile* level = library ? library->GetLevel(WaveSpawner::levelIndex) : nullptr;
  if (DynamicSpawner::IsSurvival()) {
    caption = SurvivalCaption(texts);
  } else if (level) {
    caption = level->localization.GetText() + ", " + texts.titleRound + " #" + std::to_string(WaveSpawner::roundIndex + 1);
  } else {
    caption = texts.titleEnd;
    startWave = texts.txtEnd;
  }
  if (engine::Text* label = textLevelInfo.Get()) label->text = caption;
  if (engine::Text* label = textStartWave.Get()) label->text = startWave;
}

// [SECTION] Heat, results and defeat

void PlayerUI::ShowHeat(float value, float value2) {
  if (HeatSlider* bar = heatSlider.Get()) bar->UpdateSlider(value, value2);
}

void PlayerUI::ShowRewardWindow() {
  PlayerUI* hud = instance();
  if (ResultsWindow* window = hud ? hud->resultWindow.Get() : nullptr) window->Activate();
}

void PlayerUI::ShowDefeat() {
  // An inactive or disabled HUD schedules no defeat window.
  if (!isActiveAndEnabled()) return;
  StartRoutine(ShowDelayedC(defeatWindowDelay, defeatWindow));
}

// The reference is taken by value, so the suspended routine holds its own copy. It is resolved
// only after the wait, and nothing is shown if it is then null.
engine::Routine PlayerUI::ShowDelayedC(float delay, engine::Ref<engine::GameObject> object) {
  co_await engine::Wait::Seconds(delay);
  if (engine::GameObject* shown = object.Get()) shown->SetActive(true);
}

}  // namespace spacetd
