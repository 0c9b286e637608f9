// IngameMenu: the pause menu of a game scene. It changes only what matters while playing
// (sensitivity, bloom, first-person view, fixed joystick), stores those four whenever it closes,
// and offers continue, the main menu and quit, with optional restart, save and commander buttons.
// While it is open the game stands still.
#pragma once
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace spacetd {

class IngameMenu : public engine::Component {
  ENGINE_COMPONENT(IngameMenu)
 public:
  bool showRestart = false;
  bool showSave = false;
  bool showCommanders = false;
  /// The loading screen's tip group on the way back to the menu (1 leaving the second campaign).
  int menuTipGroup = 0;
  engine::Ref<engine::Button> buttonRestart;
  engine::Ref<engine::Button> buttonSave;
  engine::Ref<engine::Button> buttonCommanders;
  /// Sensitivity x 10.
  engine::Ref<engine::Slider> sliderSensitivity;
  engine::Ref<engine::Text> textSensitivity;
  /// Bloom x 4.
  engine::Ref<engine::Slider> sliderBloom;
  engine::Ref<engine::Text> textBloom;
  engine::Ref<engine::Toggle> toggleFPS;
  engine::Ref<engine::Toggle> toggleFixedJoystick;

  void OnSensitivityChange(float value);
  void OnBloomChange(float value);
  void OnToggleFPS(bool value);
  void OnToggleFixedJoystick(bool value);
  /// Stores the four settings and goes back to the main menu through the loading screen.
  void GameMenu();
  /// Stores the four settings and quits.
  void GameExit();
  /// Stores the four settings and closes the menu.
  void GameContinue();

  /// Opens the menu (the menu button and the back key).
  void Open();
  bool IsOpen() const { return gameObject()->activeSelf(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Leave();
  /// The time scale when the menu opened, given back when it closes.
  float scaleBefore_ = 1;
  bool paused_ = false;
};

}  // namespace spacetd
