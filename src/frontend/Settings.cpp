// Settings: the settings window's fill, previews, apply, undo and save.
#include "frontend/Settings.h"

#include <cmath>
#include <cstdio>

#include "core/SoundManager.h"
#include "frontend/LanguageManager.h"
#include "frontend/MainCameraBloom.h"
#include "frontend/SettingsFlat.h"
#include "platform/engine/Application.h"

namespace spacetd {

namespace {

// Moves settings between the window's widgets and the SettingsFlat record. The Init methods fill
// the widgets and labels from the record. While the player drags or toggles, the handlers update
// labels and preview bloom and volume, but leave the record alone. The Apply methods copy the
// widgets into the record and put graphics and audio into effect; the Undo methods put the
// unchanged record back into effect, which ends a preview. SaveSettings is a separate step, so a
// tab must be applied first for its changes to be in the record that is saved.
constexpr float kBloomPerStep = 0.25f;
// The autosave slider counts in tens: position 3 stands for a limit of 30.
constexpr int kAutosaveStep = 10;
const engine::Color kChosenSide(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);

const LanguageProfileMenu& Texts() { return LanguageManager::MenuTexts(); }

std::string Fixed(float value, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
  return buffer;
}

// Rounds to the nearest percent, so 0.756 reads 76% where a plain cast would give 75%.
std::string WholePercent(float volume) { return std::to_string(static_cast<int>(std::lround(volume * 100))) + "%"; }

/// The record's graphics, with its bloom on the main camera (replacing a preview).
void ApplyRecordGraphics() {
  SettingsFlat::ApplyGraphics();
  MainCameraBloom::Show(SettingsFlat::Bloom);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (engine::Text* label = text.Get()) label->text = value;
}

// A slider that is not set reads as 0, as an unset toggle below reads as off, so callers need no
// null checks.
float ValueOf(const engine::Ref<engine::Slider>& slider) { return slider ? slider->value() : 0.0f; }
bool IsOn(const engine::Ref<engine::Toggle>& toggle) { return toggle && toggle->isOn(); }

// Filling must not raise the change events, or opening a tab would run the preview handlers and
// even play the sound slider's click.
void Fill(const engine::Ref<engine::Slider>& slider, float value) {
  if (engine::Slider* s = slider.Get()) s->SetValueWithoutNotify(value);
}
void Fill(const engine::Ref<engine::Toggle>& toggle, bool value) {
  if (engine::Toggle* t = toggle.Get()) t->SetIsOnWithoutNotify(value);
}

void PaintSide(const engine::Ref<engine::Button>& button, bool chosen) {
  engine::Button* side = button.Get();
  engine::Text* label = side ? side->gameObject()->GetComponentInChildren<engine::Text>(true) : nullptr;
  if (label) label->color = chosen ? kChosenSide : engine::Color::white;
}

}  // namespace

// Takes the slider position, not the bloom strength: position 3 gives "x0.75", and 0 or less gives
// the disabled text.
std::string Settings::BloomText(float sliderValue) {
  if (sliderValue <= 0) return Texts().txtBloomDisabled;
  std::string text = Texts().txtBloomPower;
  std::string power = "x" + Fixed(sliderValue * kBloomPerStep, 2);
  size_t at = text.find("{0}");
  // A translation without the placeholder still shows the power, added at its end.
  return at == std::string::npos ? text + " " + power : text.replace(at, 3, power);
}

std::string Settings::SensitivityText(float sensitivity) { return Texts().txtSensitivity + " x" + Fixed(sensitivity, 1); }

void Settings::Awake() {
  qualityPresets.clear();
  // The engine's level names are kept as a fallback for levels the localized list does not cover.
  for (int level = 0; level < engine::QualitySettings::levelCount(); ++level)
    qualityPresets.push_back(engine::QualitySettings::LevelName(level));
  if (engine::Slider* s = graphicsSlider.Get()) s->onValueChanged.Subscribe([this](float v) { OnQualityChange(v); }, this);
  if (engine::Slider* s = bloomSlider.Get()) s->onValueChanged.Subscribe([this](float v) { OnBloomChange(v); }, this);
  if (engine::Slider* s = musicSlider.Get()) s->onValueChanged.Subscribe([this](float v) { OnMusicChange(v); }, this);
  if (engine::Slider* s = soundSlider.Get()) s->onValueChanged.Subscribe([this](float v) { OnSoundChange(v); }, this);
  if (engine::Slider* s = senstitivity.Get()) s->onValueChanged.Subscribe([this](float v) { OnSensitivityChange(v); }, this);
  if (engine::Slider* s = autosave.Get()) s->onValueChanged.Subscribe([this](float v) { OnAutosaveChange(v); }, this);
  if (engine::Toggle* t = musicCheckbox.Get()) t->onValueChanged.Subscribe([this](bool on) { OnMusicMute(on); }, this);
  if (engine::Toggle* t = soundEffectsCheckbox.Get())
    t->onValueChanged.Subscribe([this](bool on) { OnSoundEffectsMute(on); }, this);
  if (engine::Button* b = buttonLeftSide.Get()) b->onClick.Subscribe([this] { SwitchLefthand(true); }, this);
  if (engine::Button* b = buttonRightSide.Get()) b->onClick.Subscribe([this] { SwitchLefthand(false); }, this);
}

// [SECTION] Filling the tabs

void Settings::InitGraphics() {
  Fill(graphicsSlider, static_cast<float>(SettingsFlat::GraphicsQuality));
  // The record holds the strength and the slider holds steps, so a bloom of 0.75 puts the slider
  // at 3.
  Fill(bloomSlider, SettingsFlat::Bloom / kBloomPerStep);
  Fill(shadowsCheckbox, SettingsFlat::Shadows);
  Fill(fpsCheckbox, SettingsFlat::ShowFPS);
  // Fill raises no event, so the labels have to be refreshed by hand. Bloom sets only its text
  // here, because OnBloomChange would also touch the camera.
  OnQualityChange(static_cast<float>(SettingsFlat::GraphicsQuality));
  SetText(bloomText, BloomText(ValueOf(bloomSlider)));
}

void Settings::InitAudio() {
  Fill(musicSlider, SettingsFlat::MusicVolume);
  Fill(soundSlider, SettingsFlat::SoundVolume);
  Fill(musicCheckbox, SettingsFlat::MusicEnabled);
  Fill(soundEffectsCheckbox, SettingsFlat::SoundEnabled);
  // Muted music reads 0% while its slider keeps the stored volume, which is the level that returns
  // when the checkbox is turned on.
  SetText(musicText, Texts().txtMusic + " " + WholePercent(SettingsFlat::MusicEnabled ? SettingsFlat::MusicVolume : 0));
  SetText(soundText, Texts().txtSoundEffects + " " + WholePercent(SettingsFlat::SoundEnabled ? SettingsFlat::SoundVolume : 0));
}

void Settings::InitControls() {
  Fill(toggleControlIndent, SettingsFlat::ControlPanelIndent);
  Fill(senstitivity, SettingsFlat::Sensitivity);
  Fill(toggleFPS, SettingsFlat::FPS);
  Fill(toggleFixedJoystick, SettingsFlat::FixedJoystick);
  // Integer division drops a remainder: a stored limit of 35 shows as position 3, and applying the
  // tab then stores 30.
  Fill(autosave, static_cast<float>(SettingsFlat::AutosaveLimit / kAutosaveStep));
  OnSensitivityChange(ValueOf(senstitivity));
  OnAutosaveChange(ValueOf(autosave));
  // Also loads lefthandedCheckbox, which ApplyControls later writes back to the record.
  SwitchLefthand(SettingsFlat::Lefthanded);
}

// [SECTION] Live changes

void Settings::OnQualityChange(float value) {
  const std::vector<std::string>& names = Texts().list6Qualities;
  // A negative value is clamped to 0 before the cast, since as an unsigned index it would become
  // huge.
  size_t index = static_cast<size_t>(std::max(0, static_cast<int>(value)));
  // The localized name comes first, then the engine's own, then an empty text. With 6 localized
  // names, level 6 takes its name from qualityPresets.
  std::string name = index < names.size() ? names[index] : index < qualityPresets.size() ? qualityPresets[index] : "";
  SetText(graphicText, Texts().txtGraphicsQuality + " " + name);
}

void Settings::OnBloomChange(float value) {
  SetText(bloomText, BloomText(value));
  MainCameraBloom::Show(value * kBloomPerStep);
}

// Changes the label and the playing volume but not the record, so UndoAudioChanges can bring the
// old level back.
void Settings::ShowMusic(float volume) {
  SetText(musicText, Texts().txtMusic + " " + WholePercent(volume));
  if (SoundManager* sound = SoundManager::GetInstance()) sound->SetMusicVolume(volume);
}

void Settings::ShowSound(float volume) {
  SetText(soundText, Texts().txtSoundEffects + " " + WholePercent(volume));
  if (SoundManager* sound = SoundManager::GetInstance()) sound->SetEfxVolume(volume);
}

void Settings::OnMusicChange(float value) {
  // Raising the slider unmutes. The checkbox is set without an event because ShowMusic follows
  // anyway; a value of 0 leaves the checkbox as it is.
  if (value > 0 && musicCheckbox && !musicCheckbox->isOn()) musicCheckbox->SetIsOnWithoutNotify(true);
  ShowMusic(value);
}

void Settings::OnSoundChange(float value) {
  if (value > 0 && soundEffectsCheckbox && !soundEffectsCheckbox->isOn()) soundEffectsCheckbox->SetIsOnWithoutNotify(true);
  ShowSound(value);
  // So the new level can be heard.
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
}

// Muting does not move the slider, so unmuting returns to the level it still shows.
void Settings::OnMusicMute(bool value) { ShowMusic(value ? ValueOf(musicSlider) : 0.0f); }

void Settings::OnSoundEffectsMute(bool value) { ShowSound(value ? ValueOf(soundSlider) : 0.0f); }

void Settings::OnSensitivityChange(float value) { SetText(sensitivityText, SensitivityText(value)); }

void Settings::OnAutosaveChange(float value) {
  int limit = static_cast<int>(value) * kAutosaveStep;
  // A limit of 0 reads as none, matching the save systems, which trim no autosaves at 0.
  SetText(autosaveText, limit == 0 ? Texts().txtNone : Texts().txtAutosaveLimit + " " + std::to_string(limit));
}

void Settings::SwitchLefthand(bool left) {
  lefthandedCheckbox = left;
  PaintSide(buttonLeftSide, left);
  PaintSide(buttonRightSide, !left);
}

// [SECTION] Apply, undo, save

void Settings::ApplyGraphics() {
  int quality = static_cast<int>(ValueOf(graphicsSlider));
  float bloom = ValueOf(bloomSlider) * kBloomPerStep;
  // With the level unchanged, bloom can go into the record at once. Otherwise SwitchQuality
  // receives it as an argument and stores it after the level has changed.
  if (quality == SettingsFlat::GraphicsQuality) SettingsFlat::Bloom = bloom;
  SettingsFlat::Shadows = IsOn(shadowsCheckbox);
  SettingsFlat::ShowFPS = IsOn(fpsCheckbox);
  if (quality != SettingsFlat::GraphicsQuality) StartRoutine(SwitchQuality(quality, bloom));
  ApplyRecordGraphics();
}

// Bloom is off while the quality level changes.
engine::Routine Settings::SwitchQuality(int quality, float bloom) {
  SettingsFlat::Bloom = 0;
  co_await engine::Wait::NextFrame();
  SettingsFlat::GraphicsQuality = quality;
  // Applies the new level while the record's bloom is still 0; the chosen bloom follows one frame
  // later.
  ApplyRecordGraphics();
  co_await engine::Wait::NextFrame();
  // A chosen bloom of 0 is already in the record and applied, so no second pass is needed.
  if (bloom > 0) {
    SettingsFlat::Bloom = bloom;
    ApplyRecordGraphics();
  }
}

void Settings::ApplyAudio() {
  // Volume and mute are stored apart: music muted at 0.6 is kept as 0.6 and disabled, so the level
  // survives the mute.
  SettingsFlat::SoundVolume = ValueOf(soundSlider);
  SettingsFlat::MusicVolume = ValueOf(musicSlider);
  SettingsFlat::MusicEnabled = IsOn(musicCheckbox);
  SettingsFlat::SoundEnabled = IsOn(soundEffectsCheckbox);
  SettingsFlat::ApplyAudio();
}

void Settings::ApplyControls() {
  SettingsFlat::ControlPanelIndent = IsOn(toggleControlIndent);
  SettingsFlat::Lefthanded = lefthandedCheckbox;
  SettingsFlat::Sensitivity = ValueOf(senstitivity);
  SettingsFlat::FPS = IsOn(toggleFPS);
  SettingsFlat::FixedJoystick = IsOn(toggleFixedJoystick);
  SettingsFlat::AutosaveLimit = static_cast<int>(ValueOf(autosave)) * kAutosaveStep;
}

// Only the graphics and the camera's bloom go back to the record; the widgets keep their positions
// until InitGraphics fills them again.
void Settings::UndoGraphicsChanges() { ApplyRecordGraphics(); }

void Settings::UndoAudioChanges() { SettingsFlat::ApplyAudio(); }

void Settings::SaveSettings() { SettingsFlat::Save(); }

}  // namespace spacetd
