// The settings record: what a run reads from the store, what it writes, and how it applies.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "FrontendFixture.h"
#include "core/SoundManager.h"
#include "enemies/MobileBloom.h"
#include "platform/render/Camera.h"
#include "platform/render/PostEffects.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace spacetd::test {
namespace {

using engine::PlayerPrefs;

// Checks how the settings travel between the static record, the stored preferences, and the
// engine, mixer and camera. The struct is a plain copy of that record, and its initial values are
// what a first run must end up with. Tests fill the store or the record, call a load, save or
// apply, and compare the result. The store outlives NewRun while the record does not, which lets
// one test play two runs. Only the first load of a run reads the store, so each new case has to
// begin a new run.
struct Settings {
  int quality = 5;
  bool shadows = true;
  float bloom = 3;
  bool showFps = true;
  float music = 1, sound = 1, sensitivity = 1;
  bool fps = false, fixedJoystick = true;
  int autosaveLimit = 20;
  bool lefthanded = true, musicOn = true, soundOn = true, indent = false;
  // Applying the language writes the chosen language's name back (the system language here is English).
  std::string language = "English";
};

Settings Current() {
  // Filled by position, so the order must follow the fields of Settings. Swapping two neighbours
  // of one type, such as music and sound, would still compile and compare the wrong values.
  return {SettingsFlat::GraphicsQuality, SettingsFlat::Shadows,       SettingsFlat::Bloom,
          SettingsFlat::ShowFPS,         SettingsFlat::MusicVolume,   SettingsFlat::SoundVolume,
          SettingsFlat::Sensitivity,     SettingsFlat::FPS,           SettingsFlat::FixedJoystick,
          SettingsFlat::AutosaveLimit,   SettingsFlat::Lefthanded,    SettingsFlat::MusicEnabled,
          SettingsFlat::SoundEnabled,    SettingsFlat::ControlPanelIndent, SettingsFlat::Language};
}

void ExpectSettings(const Settings& want) {
  Settings got = Current();
  EXPECT_EQ(got.quality, want.quality);
  EXPECT_EQ(got.shadows, want.shadows);
  EXPECT_FLOAT_EQ(got.bloom, want.bloom);
  EXPECT_EQ(got.showFps, want.showFps);
  EXPECT_FLOAT_EQ(got.music, want.music);
  EXPECT_FLOAT_EQ(got.sound, want.sound);
  EXPECT_FLOAT_EQ(got.sensitivity, want.sensitivity);
  EXPECT_EQ(got.fps, want.fps);
  EXPECT_EQ(got.fixedJoystick, want.fixedJoystick);
  EXPECT_EQ(got.autosaveLimit, want.autosaveLimit);
  EXPECT_EQ(got.lefthanded, want.lefthanded);
  EXPECT_EQ(got.musicOn, want.musicOn);
  EXPECT_EQ(got.soundOn, want.soundOn);
  EXPECT_EQ(got.indent, want.indent);
  EXPECT_EQ(got.language, want.language);
}

float MixerLevel(const char* parameter) {
  // No mixer level here is near 1234, so a parameter that was never written stands out in the
  // comparison.
  float value = 1234;
  EXPECT_TRUE(engine::AudioMixer::Main().GetFloat(parameter, value));
  return value;
}

class SettingsFlatTest : public FrontendTest {};

// The GraphicsQuality key decides whether the store counts. Without it the other keys are ignored:
// a stored sensitivity of 1.5 still loads as 1. With it, they are read even where some are
// missing.
TEST_F(SettingsFlatTest, AStoreIsReadOnlyWhenTheSettingsWindowEverSavedIt) {
  struct Case {
    const char* what;
    std::function<void()> store;
    Settings expected;
    int frameRate;
  };
  Settings lowQuality;
  lowQuality.quality = 2;
  lowQuality.bloom = 0;
  // Keys the store lacks read as 0 or off, except the ones read only when present.
  lowQuality.shadows = lowQuality.showFps = lowQuality.lefthanded = lowQuality.musicOn = lowQuality.soundOn = false;
  lowQuality.music = lowQuality.sound = lowQuality.sensitivity = 0;
  // Differs from low quality in two fields only: with no bloom key, quality 5 brings bloom 3 and
  // quality 2 brings none.
  Settings bestQuality = lowQuality;
  bestQuality.quality = 5;
  bestQuality.bloom = 3;

  std::vector<Case> cases = {
      {"a first run", [] {}, Settings{}, 60},
      {"only the pause menu's keys",
       [] {
         PlayerPrefs::SetFloat("Sensitivity", 1.5f);
         PlayerPrefs::SetFloat("Bloom", 2);
         PlayerPrefs::SetInt("FPS", 1);
         PlayerPrefs::SetInt("FixedJoystick", 0);
       },
       Settings{}, 60},
      {"best quality without a bloom key", [] { PlayerPrefs::SetInt("GraphicsQuality", 5); }, bestQuality, 60},
      {"low quality without a bloom key", [] { PlayerPrefs::SetInt("GraphicsQuality", 2); }, lowQuality, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    PlayerPrefs::DeleteAll();
    c.store();
    // Starts from a level that no case expects, so a matching level afterwards proves that the
    // load applied it.
    engine::QualitySettings::SetQualityLevel(0);

    SettingsFlat::InitLoad();
    ExpectSettings(c.expected);
    EXPECT_EQ(engine::Application::targetFrameRate, c.frameRate);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.expected.quality);
    EXPECT_EQ(engine::QualitySettings::shadows, c.expected.shadows);
  }
}

TEST_F(SettingsFlatTest, WhatTheSettingsWindowSavesIsWhatTheNextRunReads) {
  // Each value differs from its first-run default except soundOn, and a missing key for that one
  // would load as off. A setting that Save forgot would therefore show up.
  Settings changed{3, false, 0.5f, false, 0.25f, 0.75f, 2.5f, true, false, 0, false, false, true, true, "Deutsch"};
  SettingsFlat::GraphicsQuality = changed.quality;
  SettingsFlat::Shadows = changed.shadows;
  SettingsFlat::Bloom = changed.bloom;
  SettingsFlat::ShowFPS = changed.showFps;
  SettingsFlat::MusicVolume = changed.music;
  SettingsFlat::SoundVolume = changed.sound;
  SettingsFlat::Sensitivity = changed.sensitivity;
  SettingsFlat::FPS = changed.fps;
  SettingsFlat::FixedJoystick = changed.fixedJoystick;
  SettingsFlat::AutosaveLimit = changed.autosaveLimit;
  SettingsFlat::Lefthanded = changed.lefthanded;
  SettingsFlat::MusicEnabled = changed.musicOn;
  SettingsFlat::SoundEnabled = changed.soundOn;
  SettingsFlat::ControlPanelIndent = changed.indent;
  SettingsFlat::Language = changed.language;
  SettingsFlat::Save();

  // Forgets the record but keeps the store, so the values checked next can only have come from
  // what Save wrote.
  NewRun();
  SettingsFlat::InitLoad();
  ExpectSettings(changed);
  // Quality 3 already gets the cap of 60 frames; the tests see no cap at 1 and 2.
  EXPECT_EQ(engine::Application::targetFrameRate, 60);
}

TEST_F(SettingsFlatTest, ThePauseMenuWritesItsFourSettingsOnly) {
  SettingsFlat::Sensitivity = 1.5f;
  SettingsFlat::SaveGameMenuSettings();
  std::vector<std::string> written;
  for (const char* key : {"GraphicsQuality", "Shadows", "Bloom", "ShowFPS", "MusicVolume", "SoundVolume", "Sensitivity",
                          "FPS", "FixedJoystick", "AutosaveLimit", "Lefthanded", "MusicEnabled", "SoundEnabled",
                          "ControlPanelIndent", "Language"}) {
    if (PlayerPrefs::HasKey(key)) written.push_back(key);
  }
  // The list follows the order of the keys in the loop, not the order of writing. GraphicsQuality
  // is not among them, so this save alone does not make the next run read the store.
  EXPECT_EQ(written, (std::vector<std::string>{"Bloom", "Sensitivity", "FPS", "FixedJoystick"}));
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Sensitivity"), 1.5f);
}

TEST_F(SettingsFlatTest, SwitchedOffMusicIsSilentButKeepsItsVolume) {
  // Needed for the load to read the store at all; without it the music and sound keys below would
  // be ignored.
  PlayerPrefs::SetInt("GraphicsQuality", 5);
  PlayerPrefs::SetInt("MusicEnabled", 0);
  PlayerPrefs::SetFloat("MusicVolume", 0.8f);
  PlayerPrefs::SetInt("SoundEnabled", 1);
  PlayerPrefs::SetFloat("SoundVolume", 0.5f);

  SettingsFlat::InitLoad();
  // Switched-off music goes to -80 on the mixer whatever its volume, and the stored 0.8 stays for
  // when it is switched on again.
  EXPECT_FLOAT_EQ(MixerLevel("Music"), -80.0f);
  // The level is 20 times the natural logarithm of the volume: ln 0.5 is about -0.6931, which
  // gives -13.8629.
  EXPECT_NEAR(MixerLevel("Effects"), -13.8629f, 1e-3);
  EXPECT_FLOAT_EQ(SettingsFlat::MusicVolume, 0.8f);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("MusicVolume"), 0.8f);
}

TEST_F(SettingsFlatTest, OnlyTheFirstLoadOfARunReadsTheStore) {
  PlayerPrefs::SetInt("GraphicsQuality", 4);
  SettingsFlat::InitLoad();
  SettingsFlat::GraphicsQuality = 1;
  SettingsFlat::Sensitivity = 3;

  // The second load must leave the changed values 1 and 3 alone. Reading again would bring back
  // quality 4 and a sensitivity of 0, which has no key.
  SettingsFlat::InitLoad();
  EXPECT_EQ(SettingsFlat::GraphicsQuality, 1);
  EXPECT_FLOAT_EQ(SettingsFlat::Sensitivity, 3);
}

MobileBloom* MainCameraBloom() {
  engine::GameObject* camera = engine::GameObject::Create("Main Camera");
  // The settings look for the main camera by this tag, so a camera without it would not receive
  // the bloom.
  camera->SetTag("MainCamera");
  camera->AddComponent<engine::Camera>();
  return camera->AddComponent<MobileBloom>();
}

TEST_F(SettingsFlatTest, ApplyingGraphicsSetsQualityShadowsFrameCapAndTheMainCamerasBloom) {
  engine::PostEffects::Reset();
  MobileBloom* bloom = MainCameraBloom();
  struct Case {
    int quality;
    bool shadows;
    float bloom;
    int frameRate;
  };
  // Bloom 0 switches off both the component and the effect, and any other value becomes the
  // intensity. Quality 2 with bloom 3 shows that an explicit bloom is not tied to the quality
  // level, while the frame cap follows quality alone: 60 at 4 and 5, none at 1 and 2.
  for (const Case& c : {Case{1, false, 0.5f, -1}, Case{4, true, 0.0f, 60}, Case{2, true, 3.0f, -1}, Case{5, false, 1.0f, 60}}) {
    SCOPED_TRACE(c.quality);
    SettingsFlat::GraphicsQuality = c.quality;
    SettingsFlat::Shadows = c.shadows;
    SettingsFlat::Bloom = c.bloom;
    SettingsFlat::ApplyGraphics();
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.quality);
    EXPECT_EQ(engine::QualitySettings::shadows, c.shadows);
    EXPECT_EQ(engine::Application::targetFrameRate, c.frameRate);
    EXPECT_FLOAT_EQ(bloom->BloomValue(), c.bloom);
    EXPECT_EQ(bloom->enabled(), c.bloom != 0.0f);
    EXPECT_EQ(engine::PostEffects::bloom.enabled, c.bloom != 0.0f);
    // The intensity is compared only while the effect is on; with bloom 0 only the off state
    // matters.
    if (c.bloom != 0.0f) {
      EXPECT_FLOAT_EQ(engine::PostEffects::bloom.intensity, c.bloom);
    }
  }
  engine::PostEffects::Reset();
}

TEST_F(SettingsFlatTest, TheStoredBloomReachesTheCameraOnLoadAndASceneWithoutOneIsFine) {
  PlayerPrefs::SetInt("GraphicsQuality", 2);
  PlayerPrefs::SetFloat("Bloom", 1.5f);
  // The camera's bloom was made before the settings were read: the load sets it.
  MobileBloom* bloom = MainCameraBloom();
  SettingsFlat::InitLoad();
  EXPECT_FLOAT_EQ(bloom->BloomValue(), 1.5f);
  EXPECT_TRUE(bloom->enabled());

  NewRun();
  SettingsFlat::Bloom = 2.0f;
  SettingsFlat::ApplyGraphics();  // no main camera at all
  engine::GameObject::Create("Main Camera")->SetTag("MainCamera");
  SettingsFlat::ApplyGraphics();  // a main camera without a bloom
  // The bloom made before NewRun is gone, and applying the settings must not create one for a
  // camera that has none.
  EXPECT_EQ(MobileBloom::Instance(), nullptr);
  engine::PostEffects::Reset();
}

// A stored value the settings cannot hold falls back to its default, with one line naming it.
TEST_F(SettingsFlatTest, OutOfRangeOrNonFiniteValuesFallBackToTheirDefaults) {
  struct Case {
    const char* key;
    std::function<void()> store;
    // Tells whether the setting fell back. A huge quality must also leave bloom at 3, the value
    // that belongs to the default quality 5.
    std::function<bool()> isDefault;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"Sensitivity", [&] { PlayerPrefs::SetFloat("Sensitivity", nan); }, [] { return SettingsFlat::Sensitivity == 1.0f; }},
      {"Sensitivity", [] { PlayerPrefs::SetFloat("Sensitivity", 1e30f); }, [] { return SettingsFlat::Sensitivity == 1.0f; }},
      {"GraphicsQuality", [] { PlayerPrefs::SetInt("GraphicsQuality", 2147483647); },
       [] { return SettingsFlat::GraphicsQuality == 5 && SettingsFlat::Bloom == 3.0f; }},
      {"GraphicsQuality", [] { PlayerPrefs::SetInt("GraphicsQuality", -1); }, [] { return SettingsFlat::GraphicsQuality == 5; }},
      {"Bloom", [&] { PlayerPrefs::SetFloat("Bloom", inf); }, [] { return SettingsFlat::Bloom == 3.0f; }},
      {"MusicVolume", [] { PlayerPrefs::SetFloat("MusicVolume", 7); }, [] { return SettingsFlat::MusicVolume == 1.0f; }},
      {"SoundVolume", [&] { PlayerPrefs::SetFloat("SoundVolume", -inf); }, [] { return SettingsFlat::SoundVolume == 1.0f; }},
      {"AutosaveLimit", [] { PlayerPrefs::SetInt("AutosaveLimit", -5); }, [] { return SettingsFlat::AutosaveLimit == 20; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    NewRun();
    PlayerPrefs::DeleteAll();
    // A valid base, so that only the key under test is out of range. Quality makes the store
    // count, and the other three would otherwise load as 0. The case then overwrites one of these
    // or adds its own key.
    PlayerPrefs::SetInt("GraphicsQuality", 5);
    PlayerPrefs::SetFloat("Sensitivity", 1.0f);
    PlayerPrefs::SetFloat("MusicVolume", 1.0f);
    PlayerPrefs::SetFloat("SoundVolume", 1.0f);
    c.store();
    // Opened after the store is filled and before the load, so it catches the load's own messages.
    engine::LogCapture log;
    SettingsFlat::InitLoad();
    EXPECT_TRUE(c.isDefault());
    int lines = 0;
    // Adds 1 for each line that names the setting. Exactly one is wanted: none would hide the
    // fallback, and two would mean it was reported twice.
    for (const std::string& line : log.Lines()) lines += line.find(std::string("Setting ") + c.key) != std::string::npos;
    EXPECT_EQ(lines, 1);
  }
}

}  // namespace
}  // namespace spacetd::test
