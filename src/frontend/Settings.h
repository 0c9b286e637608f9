// Settings: the settings window of the main menu. Three tabs (graphics, audio, controls) fill
// themselves from the settings record; their sliders and toggles preview at once, the apply
// buttons write the record, the undo buttons re-apply it and the save button stores it.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace spacetd {

class Settings : public engine::Component {
  ENGINE_COMPONENT(Settings)
 public:
  /// Quality level 0..5.
  engine::Ref<engine::Slider> graphicsSlider;
  /// Bloom x 4.
  engine::Ref<engine::Slider> bloomSlider;
  /// Volumes 0..1.
  engine::Ref<engine::Slider> musicSlider;
  engine::Ref<engine::Slider> soundSlider;
  /// The sensitivity itself.
  engine::Ref<engine::Slider> senstitivity;
  /// Autosave limit / 10.
  engine::Ref<engine::Slider> autosave;
  engine::Ref<engine::Toggle> shadowsCheckbox;
  engine::Ref<engine::Toggle> fpsCheckbox;
  engine::Ref<engine::Toggle> musicCheckbox;
  engine::Ref<engine::Toggle> soundEffectsCheckbox;
  engine::Ref<engine::Toggle> toggleFPS;
  engine::Ref<engine::Toggle> toggleFixedJoystick;
  engine::Ref<engine::Toggle> toggleControlIndent;
  /// The side chosen with the two side buttons.
  bool lefthandedCheckbox = true;
  engine::Ref<engine::Button> buttonLeftSide;
  engine::Ref<engine::Button> buttonRightSide;
  engine::Ref<engine::Text> graphicText;
  engine::Ref<engine::Text> bloomText;
  engine::Ref<engine::Text> musicText;
  engine::Ref<engine::Text> soundText;
  engine::Ref<engine::Text> sensitivityText;
  engine::Ref<engine::Text> autosaveText;
  /// The engine's quality level names, taken when created.
  std::vector<std::string> qualityPresets;

  void InitGraphics();
  void InitAudio();
  void InitControls();
  void InitLanguage() {}

  void OnQualityChange(float value);
  void OnBloomChange(float value);
  void OnMusicChange(float value);
  void OnSoundChange(float value);
  void OnMusicMute(bool value);
  void OnSoundEffectsMute(bool value);
  void OnSensitivityChange(float value);
  void OnAutosaveChange(float value);
  void SwitchLefthand(bool left);

  void ApplyGraphics();
  void ApplyAudio();
  void ApplyControls();
  void UndoGraphicsChanges();
  void UndoAudioChanges();
  void SaveSettings();

  /// The bloom text for a bloom slider value (shared with the pause menu).
  static std::string BloomText(float sliderValue);
  /// "label x1.5".
  static std::string SensitivityText(float sensitivity);

  void Awake() override;

 private:
  engine::Routine SwitchQuality(int quality, float bloom);
  void ShowMusic(float volume);
  void ShowSound(float volume);
};

}  // namespace spacetd
