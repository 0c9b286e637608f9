// SettingsFlat: loading once per run, saving and applying.
#include "frontend/SettingsFlat.h"

#include <cmath>
#include <sstream>

#include "core/SoundManager.h"
#include "enemies/MobileBloom.h"
#include "frontend/LanguageManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/storage/PlayerPrefs.h"

namespace spacetd {

using engine::PlayerPrefs;

int SettingsFlat::GraphicsQuality = 5;
bool SettingsFlat::Shadows = true;
bool SettingsFlat::ShowFPS = true;
float SettingsFlat::MusicVolume = 1.0f;
float SettingsFlat::SoundVolume = 1.0f;
int SettingsFlat::AutosaveLimit = 20;
bool SettingsFlat::Lefthanded = true;
bool SettingsFlat::MusicEnabled = true;
bool SettingsFlat::SoundEnabled = true;
bool SettingsFlat::ControlPanelIndent = false;
std::string SettingsFlat::Language;
bool SettingsFlat::initiated = false;

namespace {

constexpr int kBestQuality = 5;
constexpr float kBloomAtBestQuality = 3.0f;
// The ends of the settings sliders.
constexpr float kMinSensitivity = 0.0f;
constexpr float kMaxSensitivity = 3.0f;
constexpr float kMaxBloom = 5.0f;
constexpr int kMaxAutosaveLimit = 10000;

bool GetBool(const char* key) { return PlayerPrefs::GetInt(key) != 0; }

// A stored value outside what the settings can hold (NaN, infinities, a quality of 2147483647)
// falls back to the default, with one line saying so.
void Fallback(const char* key, const std::string& value, const std::string& fallback, const std::string& range) {
  engine::Log::Warning(std::string("Setting ") + key + " = " + value + " is not " + range + "; using " + fallback);
}

// A missing key reads as 0, as it always has; only a stored value is checked.
int GetInt(const char* key, int low, int high, int fallback) {
  int value = PlayerPrefs::GetInt(key);
  if (!PlayerPrefs::HasKey(key) || (value >= low && value <= high)) return value;
  Fallback(key, std::to_string(value), std::to_string(fallback),
           "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return fallback;
}

std::string FloatText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::ostringstream out;
  out << value;
  return out.str();
}

float GetFloat(const char* key, float low, float high, float fallback) {
  float value = PlayerPrefs::GetFloat(key);
  if (!PlayerPrefs::HasKey(key) || (std::isfinite(value) && value >= low && value <= high)) return value;
  Fallback(key, FloatText(value), FloatText(fallback), "a number from " + FloatText(low) + " to " + FloatText(high));
  return fallback;
}
void SetBool(const char* key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }

}  // namespace

void SettingsFlat::InitLoad() {
  if (initiated) return;
  initiated = true;
  // Only the settings window writes "GraphicsQuality": without it the store holds at most what
  // the pause menu wrote, and every setting keeps its default.
  if (PlayerPrefs::HasKey("GraphicsQuality")) Read();
  ApplyGraphics();
  ApplyAudio();
  ApplyLanguage();
}

void SettingsFlat::Read() {
  GraphicsQuality = GetInt("GraphicsQuality", 0, kBestQuality, kBestQuality);
  Shadows = GetBool("Shadows");
  ShowFPS = GetBool("ShowFPS");
  MusicVolume = GetFloat("MusicVolume", 0, 1, 1.0f);
  SoundVolume = GetFloat("SoundVolume", 0, 1, 1.0f);
  MusicEnabled = GetBool("MusicEnabled");
  SoundEnabled = GetBool("SoundEnabled");
  Sensitivity = GetFloat("Sensitivity", kMinSensitivity, kMaxSensitivity, 1.0f);
  Lefthanded = GetBool("Lefthanded");
  const float bloomForQuality = GraphicsQuality == kBestQuality ? kBloomAtBestQuality : 0.0f;
  Bloom = PlayerPrefs::HasKey("Bloom") ? GetFloat("Bloom", 0, kMaxBloom, bloomForQuality) : bloomForQuality;
  if (PlayerPrefs::HasKey("FPS")) FPS = GetBool("FPS");
  if (PlayerPrefs::HasKey("FixedJoystick")) FixedJoystick = GetBool("FixedJoystick");
  if (PlayerPrefs::HasKey("AutosaveLimit")) AutosaveLimit = GetInt("AutosaveLimit", 0, kMaxAutosaveLimit, 20);
  if (PlayerPrefs::HasKey("ControlPanelIndent")) ControlPanelIndent = GetBool("ControlPanelIndent");
  if (PlayerPrefs::HasKey("Language")) Language = PlayerPrefs::GetString("Language");
}

void SettingsFlat::Save() {
  PlayerPrefs::SetInt("GraphicsQuality", GraphicsQuality);
  SetBool("Shadows", Shadows);
  PlayerPrefs::SetFloat("Bloom", Bloom);
  SetBool("ShowFPS", ShowFPS);
  PlayerPrefs::SetFloat("MusicVolume", MusicVolume);
  PlayerPrefs::SetFloat("SoundVolume", SoundVolume);
  PlayerPrefs::SetFloat("Sensitivity", Sensitivity);
  SetBool("FPS", FPS);
  SetBool("FixedJoystick", FixedJoystick);
  PlayerPrefs::SetInt("AutosaveLimit", AutosaveLimit);
  SetBool("Lefthanded", Lefthanded);
  SetBool("MusicEnabled", MusicEnabled);
  SetBool("SoundEnabled", SoundEnabled);
  SetBool("ControlPanelIndent", ControlPanelIndent);
  PlayerPrefs::SetString("Language", Language);
  PlayerPrefs::Save();
}

void SettingsFlat::SaveGameMenuSettings() {
  PlayerPrefs::SetFloat("Sensitivity", Sensitivity);
  PlayerPrefs::SetFloat("Bloom", Bloom);
  SetBool("FPS", FPS);
  SetBool("FixedJoystick", FixedJoystick);
  PlayerPrefs::Save();
}

void SettingsFlat::ApplyGraphics() {
  // A scene whose main camera has no bloom has nothing to set (the bloom takes `Bloom` when it
  // is created).
  if (MobileBloom* bloom = MobileBloom::Instance()) bloom->SetBloomValue(Bloom);
  if (engine::QualitySettings::GetQualityLevel() != GraphicsQuality) {
    // Full screen is left while the quality changes, then the window goes back to how it was.
    bool fullScreen = engine::Screen::fullScreen;
    engine::Screen::fullScreen = false;
    engine::QualitySettings::SetQualityLevel(GraphicsQuality);
    engine::Screen::fullScreen = fullScreen;
  }
  engine::QualitySettings::shadows = Shadows;
  engine::Application::targetFrameRate = FrameRateFor(GraphicsQuality);
}

void SettingsFlat::ApplyAudio() {
  SoundManager* sound = SoundManager::GetInstance();
  if (!sound) return;
  sound->SetMusicVolume(MusicEnabled ? MusicVolume : 0.0f);
  sound->SetEfxVolume(SoundEnabled ? SoundVolume : 0.0f);
}

void SettingsFlat::ApplyLanguage() { LanguageManager::GetInstance()->SetLanguage(Language); }

void SettingsFlat::Reset() {
  GraphicsQuality = 5;
  Shadows = true;
  Bloom = 3.0f;
  ShowFPS = true;
  MusicVolume = 1.0f;
  SoundVolume = 1.0f;
  Sensitivity = 1.0f;
  FPS = false;
  FixedJoystick = true;
  AutosaveLimit = 20;
  Lefthanded = true;
  MusicEnabled = true;
  SoundEnabled = true;
  ControlPanelIndent = false;
  Language.clear();
  initiated = false;
}

}  // namespace spacetd
