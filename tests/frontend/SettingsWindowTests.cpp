// The settings window and the pause menu: previews that do not touch the record, apply and undo,
// the quality switch with bloom off for a frame, the slider scales, what the pause menu stores
// when it closes, and the back key.
#include <gtest/gtest.h>

#include <cmath>

#include "FrontendFixture.h"
#include "core/SmartCamera.h"
#include "frontend/DarkLoader.h"
#include "frontend/IngameMenu.h"
#include "frontend/MainCameraBloom.h"
#include "frontend/Settings.h"
#include "frontend/TabPages.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputInjector.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UITest.h"
#include "scenes/PauseMenuBuilder.h"
#include "scenes/SettingsWindowBuilder.h"

namespace spacetd::test {

namespace {

// Reads one mixer parameter. The value starts at 1234, far from the levels compared below, so if
// the read fails the caller's own comparison fails as well instead of passing by chance.
float MixerLevel(const char* parameter) {
  float value = 1234;
  EXPECT_TRUE(engine::AudioMixer::Main().GetFloat(parameter, value));
  return value;
}

// Returns the settings keys now present in the store, in the order of the list below and not in
// the order they were written. Comparisons with a full vector rely on that order, and a stored key
// missing from the list goes unnoticed here.
std::vector<std::string> StoredKeys() {
  std::vector<std::string> written;
  for (const char* key : {"GraphicsQuality", "Shadows", "Bloom", "ShowFPS", "MusicVolume", "SoundVolume", "Sensitivity",
                          "FPS", "FixedJoystick", "AutosaveLimit", "Lefthanded", "MusicEnabled", "SoundEnabled",
                          "ControlPanelIndent", "Language"})
    if (engine::PlayerPrefs::HasKey(key)) written.push_back(key);
  return written;
}

}  // namespace

// The settings window on a canvas of a running scene, opened on its graphics tab.
class SettingsWindowTest : public FrontendTest {
 protected:
  // The event system and the canvas come first because the window is built under that canvas and
  // later clicked through it. The window is then switched on and given one frame, so each test
  // begins with it already open.
  void SetUp() override {
    FrontendTest::SetUp();
    engine::Input::Reset();
    engine::Screen::width = 1280;
    engine::Screen::height = 720;
    engine::UIFactory::CreateEventSystem();
    canvas = engine::UIFactory::CreateCanvas("Canvas")->gameObject();
    settings = BuildSettingsWindow(canvas);
    settings->gameObject()->SetActive(true);
    Frame();
  }
  // The shown bloom and the input state are static and would carry over into the next test, so
  // both are reset before the base fixture is taken down.
  void TearDown() override {
    MainCameraBloom::Reset();
    engine::Input::Reset();
    FrontendTest::TearDown();
  }

  static void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) engine::World::Frame(1.0 / 60.0);
  }
  // The name is that of a button under Canvas/Settings/Tabs. A failed click ends only this helper,
  // as ASSERT macros do, so the expectations after the call still run.
  void OpenTab(const char* name) {
    ASSERT_TRUE(engine::UITest::Click(std::string("Canvas/Settings/Tabs/") + name));
  }

  engine::GameObject* canvas = nullptr;
  Settings* settings = nullptr;
};

TEST_F(SettingsWindowTest, TabsOpenTheirPagesFilledFromTheRecord) {
  EXPECT_TRUE(engine::UITest::IsVisible("Canvas/Settings/GraphicsPage"));
  EXPECT_FALSE(engine::UITest::IsVisible("Canvas/Settings/AudioPage"));
  EXPECT_EQ(engine::UITest::TextOf("Canvas/Settings/GraphicsPage/QualityText"), "Graphics Quality: Ultra");
  EXPECT_EQ(engine::UITest::TextOf("Canvas/Settings/GraphicsPage/BloomText"), "Bloom: power x3.00");
  // Changed while the window is already open: the audio page must read the record when its tab is
  // opened, not when the window was built.
  SettingsFlat::MusicEnabled = false;
  SettingsFlat::MusicVolume = 0.8f;
  OpenTab("Audio");
  EXPECT_TRUE(engine::UITest::IsVisible("Canvas/Settings/AudioPage"));
  EXPECT_FALSE(engine::UITest::IsVisible("Canvas/Settings/GraphicsPage"));
  EXPECT_FLOAT_EQ(settings->musicSlider->value(), 0.8f);
  EXPECT_FALSE(settings->musicCheckbox->isOn());
  // The slider keeps the stored 0.8 while the text says 0%, because the text gives what is heard
  // and music is switched off.
  EXPECT_EQ(engine::UITest::TextOf("Canvas/Settings/AudioPage/MusicText"), "Music: 0%");
  // Opened again, the window starts on the graphics tab.
  settings->gameObject()->SetActive(false);
  settings->gameObject()->SetActive(true);
  EXPECT_TRUE(engine::UITest::IsVisible("Canvas/Settings/GraphicsPage"));
}

TEST_F(SettingsWindowTest, PreviewsLeaveTheRecordUntilApplyAndUndoRemovesThem) {
  // Puts the record into effect first, so that the mixer and the shown bloom have a known state
  // for Undo to return to.
  SettingsFlat::ApplyGraphics();
  SettingsFlat::ApplyAudio();
  // The bloom slider counts quarters: 2 / 4 = 0.5. Only the shown bloom follows it, while the
  // record keeps 3.
  settings->bloomSlider->SetValue(2);
  EXPECT_FLOAT_EQ(MainCameraBloom::Shown(), 0.5f);
  EXPECT_FLOAT_EQ(SettingsFlat::Bloom, 3.0f);
  EXPECT_EQ(engine::UITest::TextOf("Canvas/Settings/GraphicsPage/BloomText"), "Bloom: power x0.50");
  settings->bloomSlider->SetValue(0);
  EXPECT_EQ(engine::UITest::TextOf("Canvas/Settings/GraphicsPage/BloomText"), "Bloom: disabled");
  ASSERT_TRUE(engine::UITest::Click("Canvas/Settings/GraphicsPage/Undo"));
  EXPECT_FLOAT_EQ(MainCameraBloom::Shown(), 3.0f);

  OpenTab("Audio");
  settings->musicSlider->SetValue(0.5f);
  // The level uses the natural logarithm, so half volume is 20 * ln(0.5), about -13.86. A base-10
  // logarithm would give about -6.02 and fail here.
  EXPECT_NEAR(MixerLevel("Music"), 20 * std::log(0.5f), 1e-3);
  EXPECT_FLOAT_EQ(SettingsFlat::MusicVolume, 1.0f);
  ASSERT_TRUE(engine::UITest::Click("Canvas/Settings/AudioPage/Undo"));
  // Undo returns to the record's volume of 1, and 20 * ln(1) is 0.
  EXPECT_FLOAT_EQ(MixerLevel("Music"), 0.0f);
  settings->musicSlider->SetValue(0.5f);
  // Apply copies the slider into the record, one step short of the store. Settings pass through
  // three stages: preview, record, store.
  ASSERT_TRUE(engine::UITest::Click("Canvas/Settings/AudioPage/Apply"));
  EXPECT_FLOAT_EQ(SettingsFlat::MusicVolume, 0.5f);
  EXPECT_TRUE(StoredKeys().empty());  // only the save button writes the store
  ASSERT_TRUE(engine::UITest::Click("Canvas/Settings/Save"));
  // Save writes the whole record, not just the changed volume: 15 is the full length of the list
  // in StoredKeys.
  EXPECT_EQ(StoredKeys().size(), 15u);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("MusicVolume"), 0.5f);
}

TEST_F(SettingsWindowTest, BackDropsThePreviewsAndClosesTheWindow) {
  SettingsFlat::ApplyGraphics();
  // Previews bloom 2, which differs from the record's 3, so a preview left behind by the back
  // button would show below.
  settings->bloomSlider->SetValue(8);
  ASSERT_TRUE(engine::UITest::Click("Canvas/Settings/Back"));
  EXPECT_FALSE(settings->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(MainCameraBloom::Shown(), 3.0f);
}

TEST_F(SettingsWindowTest, MovingTheMusicSliderUpSwitchesMusicBackOn) {
  SettingsFlat::MusicEnabled = false;
  OpenTab("Audio");
  // Setting the slider to 0 leaves the music switched off; it takes a value above 0 to tick the
  // checkbox.
  settings->musicSlider->SetValue(0);
  EXPECT_FALSE(settings->musicCheckbox->isOn());
  settings->musicSlider->SetValue(0.3f);
  EXPECT_TRUE(settings->musicCheckbox->isOn());
  settings->musicCheckbox->SetIsOn(false);
  // Switched off, the music sits at a fixed -80 whatever the slider says; the formula for 0.3
  // would give about -24.
  EXPECT_FLOAT_EQ(MixerLevel("Music"), -80.0f);
  EXPECT_EQ(engine::UITest::TextOf("Canvas/Settings/AudioPage/MusicText"), "Music: 0%");
  settings->ApplyAudio();
  EXPECT_FALSE(SettingsFlat::MusicEnabled);
  // The switch and the volume are recorded separately, so the 0.3 is still there when music is
  // switched on again.
  EXPECT_FLOAT_EQ(SettingsFlat::MusicVolume, 0.3f);
}

// Bloom slider at 8 is bloom 2.
TEST_F(SettingsWindowTest, AQualityChangeSwitchesBloomOffForAFrame) {
  settings->bloomSlider->SetValue(8);
  // The quality is unchanged here, so the bloom is applied at once, without the switch-off that
  // follows below.
  settings->ApplyGraphics();
  EXPECT_FLOAT_EQ(SettingsFlat::Bloom, 2.0f);
  EXPECT_FLOAT_EQ(MainCameraBloom::Shown(), 2.0f);

  settings->graphicsSlider->SetValue(2);
  EXPECT_EQ(engine::UITest::TextOf("Canvas/Settings/GraphicsPage/QualityText"), "Graphics Quality: Medium");
  // Starts a change spread over frames. At once the bloom goes to 0 and the quality is still 5;
  // after one frame the quality is 2 with bloom still 0; after the second frame the bloom is back
  // at the slider's 2.
  settings->ApplyGraphics();
  EXPECT_EQ(SettingsFlat::Bloom, 0.0f);
  EXPECT_EQ(SettingsFlat::GraphicsQuality, 5);
  Frame();
  EXPECT_EQ(SettingsFlat::GraphicsQuality, 2);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
  EXPECT_EQ(engine::Application::targetFrameRate, -1);
  EXPECT_EQ(MainCameraBloom::Shown(), 0.0f);
  Frame();
  EXPECT_FLOAT_EQ(SettingsFlat::Bloom, 2.0f);
  EXPECT_FLOAT_EQ(MainCameraBloom::Shown(), 2.0f);

  // With the bloom slider at 0 the bloom stays off after the switch.
  settings->bloomSlider->SetValue(0);
  settings->graphicsSlider->SetValue(4);
  settings->ApplyGraphics();
  // The change takes two frames, as above; the third would reveal a bloom that came back late.
  Frame(3);
  EXPECT_EQ(SettingsFlat::GraphicsQuality, 4);
  EXPECT_EQ(SettingsFlat::Bloom, 0.0f);
}

TEST_F(SettingsWindowTest, ControlsApplyTheAutosaveLimitInStepsOfTenAndTheChosenSide) {
  SettingsFlat::AutosaveLimit = 25;
  OpenTab("Controls");
  // The slider counts whole tens: 25 becomes 2, shown as 20. Applying therefore writes 20 even
  // though the slider was not moved.
  EXPECT_EQ(settings->autosave->value(), 2.0f);
  EXPECT_EQ(engine::UITest::TextOf("Canvas/Settings/ControlsPage/AutosaveText"), "Autosave limit: 20");
  ASSERT_TRUE(engine::UITest::Click("Canvas/Settings/ControlsPage/RightSide"));
  EXPECT_FALSE(settings->lefthandedCheckbox);
  EXPECT_EQ(engine::UITest::TextOf("Canvas/Settings/ControlsPage/Apply"), "Apply");
  settings->senstitivity->SetValue(1.25f);
  // The text has one decimal, so 1.25 is shown as x1.2, while the record below receives the full
  // 1.25.
  EXPECT_EQ(engine::UITest::TextOf("Canvas/Settings/ControlsPage/SensitivityText"), "Sensitivity: x1.2");
  ASSERT_TRUE(engine::UITest::Click("Canvas/Settings/ControlsPage/Apply"));
  EXPECT_EQ(SettingsFlat::AutosaveLimit, 20);
  EXPECT_FALSE(SettingsFlat::Lefthanded);
  EXPECT_FLOAT_EQ(SettingsFlat::Sensitivity, 1.25f);
  settings->autosave->SetValue(0);
  EXPECT_EQ(engine::UITest::TextOf("Canvas/Settings/ControlsPage/AutosaveText"), "None");
  settings->ApplyControls();
  EXPECT_EQ(SettingsFlat::AutosaveLimit, 0);
}

// The pause menu of a game scene, with the loading screen's scene table behind its menu button.
class PauseMenuTest : public SettingsWindowTest {
 protected:
  // The settings window of the base fixture is present too. The loading screen is static, so it is
  // reset before the menu is built and again in TearDown.
  void SetUp() override {
    SettingsWindowTest::SetUp();
    DarkLoader::Reset();
    menu = BuildPauseMenu();
    Frame();
  }
  void TearDown() override {
    DarkLoader::Reset();
    // The time scale is global, and a test may end with it at 0.5, so it is put back to 1 for the
    // next one.
    engine::Time::SetTimeScale(1);
    SettingsWindowTest::TearDown();
  }
  // Presses and releases the key in separate frames, so that the following call counts as a new
  // press and not as a key still held.
  static void PressBack() {
    engine::InputInjector::KeyDown(engine::EKeyCode::Escape);
    Frame();
    engine::InputInjector::KeyUp(engine::EKeyCode::Escape);
    Frame();
  }
  IngameMenu* menu = nullptr;
};

TEST_F(PauseMenuTest, TheBackKeyOpensTheMenuStoppingTheGameAndClosesItAgain) {
  EXPECT_FALSE(menu->IsOpen());
  PressBack();
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_TRUE(StoredKeys().empty());
  PressBack();
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  // Opening stored nothing; closing stores just the four settings this menu can change, listed
  // here in StoredKeys order.
  EXPECT_EQ(StoredKeys(), (std::vector<std::string>{"Bloom", "Sensitivity", "FPS", "FixedJoystick"}));
  // The menu button opens it too; the game's own slow-down comes back when it closes.
  engine::Time::SetTimeScale(0.5f);
  ASSERT_TRUE(engine::UITest::Click("PauseCanvas/MenuButton"));
  EXPECT_TRUE(menu->IsOpen());
  ASSERT_TRUE(engine::UITest::Click("PauseCanvas/PauseMenu/Frame/Buttons/Continue"));
  EXPECT_EQ(engine::Time::timeScale(), 0.5f);
}

TEST_F(PauseMenuTest, ItsSlidersAreTenthsOfSensitivityAndQuartersOfBloom) {
  SettingsFlat::Sensitivity = 0.7f;
  SettingsFlat::Bloom = 1.5f;
  menu->Open();
  // 0.7 * 10 = 7 for sensitivity and 1.5 * 4 = 6 for bloom.
  EXPECT_FLOAT_EQ(menu->sliderSensitivity->value(), 7);
  EXPECT_FLOAT_EQ(menu->sliderBloom->value(), 6);
  EXPECT_FALSE(menu->buttonRestart->gameObject()->activeSelf());
  menu->sliderSensitivity->SetValue(15);
  // Unlike the settings window, this menu writes the record as soon as a slider moves, with no
  // apply step: 15 / 10 = 1.5. Only the store waits until the menu closes.
  EXPECT_FLOAT_EQ(SettingsFlat::Sensitivity, 1.5f);
  EXPECT_EQ(engine::UITest::TextOf("PauseCanvas/PauseMenu/Frame/SensitivityText"), "Sensitivity: x1.5");
  menu->sliderBloom->SetValue(3);
  EXPECT_FLOAT_EQ(SettingsFlat::Bloom, 0.75f);
  EXPECT_FLOAT_EQ(MainCameraBloom::Shown(), 0.75f);
  menu->toggleFPS->SetIsOn(true);
  menu->toggleFixedJoystick->SetIsOn(false);
  EXPECT_TRUE(SettingsFlat::FPS);
  EXPECT_FALSE(SettingsFlat::FixedJoystick);
  menu->GameContinue();
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Sensitivity"), 1.5f);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Bloom"), 0.75f);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("FPS"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("FixedJoystick"), 0);
}

TEST_F(PauseMenuTest, MainMenuStoresTheSettingsAndLeavesThroughTheLoadingScreen) {
  // Registers a single scene whose loader just creates a marker object. Its name, checked at the
  // end, is the file name without folder and extension.
  engine::SceneManager::SetBuildTable({{"Scenes/Menu.scene", [] { engine::GameObject::Create("MenuMarker"); }}});
  menu->Open();
  ASSERT_TRUE(engine::UITest::Click("PauseCanvas/PauseMenu/Frame/Buttons/MainMenu"));
  EXPECT_EQ(StoredKeys().size(), 4u);
  ASSERT_TRUE(DarkLoader::AreWeFading());
  // The game's time runs again as soon as the menu is left, while the loading screen is still
  // fading.
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  // The back key does nothing under the loading screen.
  PressBack();
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  // Five seconds in steps of 0.02 s leave room for the fade out, the scene load and the fade in.
  engine::World::RunFor(5, 0.02);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Menu");
  EXPECT_FALSE(DarkLoader::AreWeFading());
}

}  // namespace spacetd::test
