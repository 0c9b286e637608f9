// IngameMenu.
#include "frontend/IngameMenu.h"

#include "core/SmartCamera.h"
#include "core/SoundManager.h"
#include "frontend/DarkLoader.h"
#include "frontend/MainCameraBloom.h"
#include "frontend/Settings.h"
#include "frontend/SettingsFlat.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"

namespace spacetd {

namespace {

// Pauses the game while the menu is enabled and links its controls to the shared settings. Awake
// subscribes to the controls, OnEnable loads the settings into them and stops time, and OnDisable
// restores the earlier time scale. Changes are applied at once but saved only in Leave, which each
// of the three exits calls first.
constexpr float kSensitivitySteps = 10;
// The slider moves in quarter units: position 3 means a bloom of 0.75.
constexpr float kBloomPerStep = 0.25f;
constexpr int kMenuScene = 0;

void Click() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
}

void ShowButton(const engine::Ref<engine::Button>& button, bool shown) {
  if (engine::Button* b = button.Get()) b->gameObject()->SetActive(shown);
}

}  // namespace

void IngameMenu::Awake() {
  if (engine::Slider* s = sliderSensitivity.Get()) s->onValueChanged.Subscribe([this](float v) { OnSensitivityChange(v); }, this);
  if (engine::Slider* s = sliderBloom.Get()) s->onValueChanged.Subscribe([this](float v) { OnBloomChange(v); }, this);
  if (engine::Toggle* t = toggleFPS.Get()) t->onValueChanged.Subscribe([this](bool on) { OnToggleFPS(on); }, this);
  if (engine::Toggle* t = toggleFixedJoystick.Get())
    t->onValueChanged.Subscribe([this](bool on) { OnToggleFixedJoystick(on); }, this);
}

void IngameMenu::OnEnable() {
  ShowButton(buttonRestart, showRestart);
  ShowButton(buttonSave, showSave);
  ShowButton(buttonCommanders, showCommanders);
  // Sliders hold ten times the sensitivity, so 0.5 shows as 5. Setting the controls without
  // notifying keeps the change handlers from running while the menu opens.
  if (engine::Slider* s = sliderSensitivity.Get()) s->SetValueWithoutNotify(SettingsFlat::Sensitivity * kSensitivitySteps);
  if (engine::Slider* s = sliderBloom.Get()) s->SetValueWithoutNotify(SettingsFlat::Bloom / kBloomPerStep);
  if (engine::Toggle* t = toggleFPS.Get()) t->SetIsOnWithoutNotify(SettingsFlat::FPS);
  if (engine::Toggle* t = toggleFixedJoystick.Get()) t->SetIsOnWithoutNotify(SettingsFlat::FixedJoystick);
  if (engine::Text* text = textSensitivity.Get()) text->text = Settings::SensitivityText(SettingsFlat::Sensitivity);
  // The text is made from the slider's own value, as in OnBloomChange, and from 0 when there is no
  // slider.
  if (engine::Text* text = textBloom.Get()) text->text = Settings::BloomText(sliderBloom ? sliderBloom->value() : 0);
  // The scale must be read before it is set to zero, or closing the menu would leave the game
  // stopped.
  scaleBefore_ = engine::Time::timeScale();
  paused_ = true;
  engine::Time::SetTimeScale(0);
}

void IngameMenu::OnDisable() {
  // The flag lets the restore happen once per opening. GameMenu calls this method directly, and a
  // later disabling of the object then leaves the time scale alone.
  if (!paused_) return;
  paused_ = false;
  engine::Time::SetTimeScale(scaleBefore_);
}

void IngameMenu::Open() {
  if (!IsOpen()) gameObject()->SetActive(true);
}

void IngameMenu::OnSensitivityChange(float value) {
  SettingsFlat::Sensitivity = value / kSensitivitySteps;
  if (engine::Text* text = textSensitivity.Get()) text->text = Settings::SensitivityText(SettingsFlat::Sensitivity);
}

void IngameMenu::OnBloomChange(float value) {
  SettingsFlat::Bloom = value * kBloomPerStep;
  MainCameraBloom::Show(SettingsFlat::Bloom);
  if (engine::Text* text = textBloom.Get()) text->text = Settings::BloomText(value);
}

void IngameMenu::OnToggleFPS(bool value) {
  SettingsFlat::FPS = value;
  // The setting is stored even when there is no camera to switch.
  if (SmartCamera* camera = SmartCamera::Instance()) camera->SetView(value ? ECameraView::FirstPerson : ECameraView::ThirdPerson);
}

void IngameMenu::OnToggleFixedJoystick(bool value) {
  SettingsFlat::FixedJoystick = value;
  if (SmartCamera* camera = SmartCamera::Instance()) camera->SetFixedJoystick(value);
}

void IngameMenu::Leave() {
  Click();
  SettingsFlat::SaveGameMenuSettings();
}

void IngameMenu::GameContinue() {
  Leave();
  // Deactivating the object leads to OnDisable, which sets the game running again.
  gameObject()->SetActive(false);
}

void IngameMenu::GameMenu() {
  Leave();
  // The game runs again under the loading screen, which then dissolves on the game's clock.
  OnDisable();
  DarkLoader::Fade(kMenuScene, true, menuTipGroup);
}

void IngameMenu::GameExit() {
  Leave();
  engine::Application::Quit();
}

}  // namespace spacetd
