// PlayerUI: the heads-up display of the first campaign and survival, on the scene hub's object.
// It decides which HUD parts show while a window is open or a round runs, which start buttons
// are offered between rounds, the level and round caption, the music layer and the heat bar, and
// it opens the results window at the end of a campaign round and the defeat window after the
// station falls. Every window reaches it through static operations that do nothing when the
// scene has no HUD, so the same windows work in every scene.
#pragma once
#include <string>
#include <vector>

#include "core/HudLink.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "rounds/NotifyWindow.h"

namespace spacetd {

class LanguageProfileGame;

class HeatSlider;
class LevelLibrary;
class NotifyWindow;
class ResultsWindow;

class PlayerUI : public HudLink {
  ENGINE_COMPONENT(PlayerUI)
 public:
  // The heat bar's smoothing rates, UpdateHeatUI and ShowDefeatWindow are the HudLink's.
  static PlayerUI* instance() { return static_cast<PlayerUI*>(instance_.Get()); }

  // [SECTION] Scene wiring
  engine::Ref<engine::GameObject> playerBuffs;
  engine::Ref<engine::GameObject> cursorLayer, aimLayer;
  engine::Ref<engine::GameObject> playerCursor;
  engine::Ref<engine::GameObject> playerResources;
  engine::Ref<engine::Text> textCredits, textCrystals;
  std::vector<engine::Ref<engine::GameObject>> listWindow;
  std::vector<engine::Ref<engine::GameObject>> listToHide;
  float heatAddSpeed = 0.5f;
  float heatFillSpeed = 0.2f;
  engine::Ref<HeatSlider> heatSlider;
  engine::Ref<ResultsWindow> resultWindow;
  /// The notice of newly unlocked items, which the scene hub fills.
  engine::Ref<NotifyWindow> notifyWindow;
  engine::Ref<engine::GameObject> defeatWindow;
  float defeatWindowDelay = 5;
  engine::Ref<engine::Button> buttonStart, buttonStartSurvive, buttonAdEffect, buttonSelectLevel, buttonTop100;
  engine::Ref<engine::GameObject> buttonsLayer2;
  engine::Ref<engine::Button> buttonShop, buttonUpgrade;
  engine::Ref<engine::GameObject> roundMessage;
  engine::Ref<engine::Text> textStartWave;
  engine::Ref<engine::Text> textLevelInfo;
  engine::Ref<LevelLibrary> levelLibrary;

  // [SECTION] What the windows call
  /// Shows (true) or hides the round-time view: cursor, aim layers, round message, music layer.
  static void ShowRoundInfo(bool value);
  /// The window-open (true) or window-closed state, with or without the resources panel.
  static void SetWindowEnabled(bool showWindow, bool showResources);
  /// True between rounds (a round may be started), false while one runs.
  static void ButtonStartEnabled(bool value);
  /// Refreshes the level and round caption and the start-wave text.
  static void UpdateRoundInfo();
  /// Survival's caption: the difficulty and the round number in the current language.
  static std::string SurvivalCaption(const LanguageProfileGame& texts);
  /// Opens the results window of the campaign round just finished.
  static void ShowRewardWindow();
  /// Called after every change of credits or crystals; the counters poll the statics themselves.
  static void UpdateUI() {}

  void SetWindowState(bool showWindow, bool showResources);
  /// Closes every window of the HUD; bound to a button.
  void CloseAllWindows();

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void DoShowRoundInfo(bool value);
  void DoButtonStartEnabled(bool value);
  void DoUpdateRoundInfo();
  engine::Routine ShowDelayedC(float delay, engine::Ref<engine::GameObject> object);

  void ShowHeat(float value, float value2) override;
  void ShowDefeat() override;
};

}  // namespace spacetd
