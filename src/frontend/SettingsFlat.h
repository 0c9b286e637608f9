// SettingsFlat: the game's settings, held for the whole run and kept in the preference store.
#pragma once
#include <string>

#include "core/PlayerSettings.h"

namespace spacetd {

/// Each setting is stored under its own name: integers for GraphicsQuality, AutosaveLimit and
/// every switch (1 on, 0 off), floats for Bloom and the volumes and Sensitivity, a string for
/// Language. Writing a setting here changes nothing else until it is applied or saved. The four
/// the battle reads (Sensitivity, FPS, FixedJoystick, Bloom) come from PlayerSettings.
class SettingsFlat : public PlayerSettings {
 public:
  /// The engine's quality level 0..5; also picks the frame-rate cap.
  static int GraphicsQuality;
  static bool Shadows;
  /// The frame counter is shown.
  static bool ShowFPS;
  /// Volumes 0..1.
  static float MusicVolume;
  static float SoundVolume;
  /// Autosaves kept per nickname; 0 keeps them all.
  static int AutosaveLimit;
  static bool Lefthanded;
  static bool MusicEnabled;
  static bool SoundEnabled;
  /// The control panel is moved in from the screen edge.
  static bool ControlPanelIndent;
  /// The chosen language's name; empty follows the system language.
  static std::string Language;

  /// The store was read in this run.
  static bool initiated;

  /// The first call in a run reads the store (when the settings window ever saved) and applies
  /// graphics, audio and language; later calls do nothing.
  static void InitLoad();
  /// Writes all fifteen settings.
  static void Save();
  /// Writes only what the pause menu changes: Sensitivity, Bloom, FPS and FixedJoystick.
  static void SaveGameMenuSettings();

  /// The main camera's bloom strength (when it has a bloom), the quality level (full screen is
  /// left while it changes), shadows on or off, and the frame-rate cap for the level. The
  /// settings window calls it after changing GraphicsQuality, Shadows or Bloom.
  static void ApplyGraphics();
  /// Music and effects volumes, 0 for what is switched off, through the scene's sound service.
  static void ApplyAudio();
  static void ApplyLanguage();

  /// The frame-rate cap for a quality level: 60 from level 3 up, else none (-1).
  static int FrameRateFor(int graphicsQuality) { return graphicsQuality >= 3 ? 60 : -1; }

  /// Back to the defaults, not yet read (a new run, in tests).
  static void Reset();

 private:
  static void Read();
};

}  // namespace spacetd
