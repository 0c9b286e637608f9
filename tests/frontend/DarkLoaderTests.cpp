// The loading screen on both clocks: it appears on real time, holds the next scene at 90 % until
// the bar is full and the minimum time has passed, waits for "continue" unless it loads by itself,
// and dissolves away on game time, also when the game was paused when it started.
#include <gtest/gtest.h>

#include <memory>

#include "../platform/ui/UIFixture.h"
#include "frontend/DarkFader.h"
#include "frontend/DarkLoader.h"
#include "frontend/LanguageManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace spacetd::test {

// Two small scenes, each with an event system, a canvas and a button that counts its taps.
class DarkLoaderTest : public uitest::UITestBase {
 protected:
  void SetUp() override {
    UITestBase::SetUp();
    DarkLoader::Reset();
    LanguageManager::Reset();
    engine::SceneManager::SetBuildTable({{"Scenes/Menu.scene", [this] { BuildScene("MenuButton"); }},
                                         {"Scenes/Battle.scene", [this] { BuildScene("BattleButton"); }}});
    ASSERT_TRUE(engine::SceneManager::LoadScene(0));
    logId = engine::Log::AddListener([this](engine::ELogLevel, const std::string& line) { log.push_back(line); });
  }
  void TearDown() override {
    engine::Log::RemoveListener(logId);
    DarkLoader::Reset();
    LanguageManager::Reset();
    engine::Time::SetTimeScale(1);
    UITestBase::TearDown();
  }

  void BuildScene(const std::string& buttonName) {
    engine::UIFactory::CreateEventSystem();
    engine::Canvas* sceneCanvas = engine::UIFactory::CreateCanvas("Canvas");
    engine::Button* button = engine::UIFactory::CreateButton(sceneCanvas->gameObject(), buttonName, buttonName, {200, 80});
    button->onClick.Subscribe([this] { ++taps; });
  }

  static std::string SceneName() { return engine::SceneManager::GetActiveScene()->name(); }
  static DarkFader* Fader() { return DarkLoader::CurrentFader(); }
  static std::string ButtonText() { return Fader()->textButton->text; }
  static void Run(double seconds) { engine::World::RunFor(seconds, 0.02); }

  int taps = 0;
  int logId = 0;
  std::vector<std::string> log;
};

TEST_F(DarkLoaderTest, FromTheMenuTheScreenAppearsHoldsAtLeastFiveSecondsAndWaitsForContinue) {
  DarkLoader::Fade("Battle", false, 0);
  ASSERT_TRUE(DarkLoader::AreWeFading());
  EXPECT_EQ(Fader()->SliceAmount(), 1.0f);
  EXPECT_FALSE(Fader()->slider->gameObject()->activeSelf());
  Run(1.1);
  EXPECT_NEAR(Fader()->SliceAmount(), 0.45f, 0.02f);
  EXPECT_TRUE(Fader()->slider->gameObject()->activeSelf());  // shown from half-way
  Run(1.0);
  EXPECT_EQ(Fader()->SliceAmount(), 0.0f);
  // The load is held at 90 % after a few frames, ahead of the minimum time, so the bar shows it;
  // the screen stays until the five seconds have passed.
  Run(2.5);
  EXPECT_FLOAT_EQ(Fader()->slider->value(), 0.9f);
  EXPECT_EQ(ButtonText(), "Loading: 90%");
  EXPECT_EQ(SceneName(), "Menu");
  // From 4.5 s of the five the timer is ahead; the bar is full at 7 s, "Completed" 0.1 s later.
  double full = 0, completed = 0;
  for (double t = 4.6; t < 7.4; t += 0.02) {
    Run(0.02);
    if (!full && ButtonText() == "Loading: 100%") full = t;
    if (!completed && ButtonText() == "Completed") completed = t;
  }
  EXPECT_NEAR(full, 7.0, 0.11);
  EXPECT_NEAR(completed - full, 0.1, 0.03);
  EXPECT_FALSE(Fader()->slider->gameObject()->activeSelf());
  Run(10);
  EXPECT_EQ(SceneName(), "Menu");  // waits for the player
  EXPECT_TRUE(Fader()->button->interactable());
  EXPECT_TRUE(engine::UITest::Click("CanvasFader/DarkFader/Continue"));
  EXPECT_EQ(SceneName(), "Battle");
  ASSERT_TRUE(DarkLoader::AreWeFading());
  Run(1.0);
  EXPECT_NEAR(Fader()->SliceAmount(), 0.5f, 0.05f);
  Run(1.1);
  EXPECT_FALSE(DarkLoader::AreWeFading());
  Frame();
  EXPECT_EQ(engine::GameObject::Find("CanvasFader"), nullptr);
  EXPECT_EQ(taps, 0);
}

TEST_F(DarkLoaderTest, AnAutoloadGoesOnAsSoonAsTheSceneIsReady) {
  DarkLoader::Fade(1, true, 0);
  Run(2.0);
  EXPECT_EQ(SceneName(), "Menu");
  Run(0.5);  // loaded at 90 % within the first 0.1 s step, then 0.1 s more
  EXPECT_EQ(SceneName(), "Battle");
  EXPECT_TRUE(Fader()->IsFadingOut());
  Run(2.05);
  EXPECT_FALSE(DarkLoader::AreWeFading());
}

TEST_F(DarkLoaderTest, WhileItShowsTheScreenTakesEveryTapAndASecondFadeIsRefused) {
  DarkLoader::Fade("Battle", false, 0);
  Run(0.5);
  engine::UITest::Click("Canvas/MenuButton");
  EXPECT_EQ(taps, 0);
  DarkLoader::Fade("Menu", true, 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Already fading"), 1);
  EXPECT_EQ(Fader()->SceneName, "Battle");
  EXPECT_TRUE(Fader()->useMinLoadTime);
  // An abort only removes network screens.
  DarkLoader::AbortFading();
  EXPECT_TRUE(DarkLoader::AreWeFading());
}

// The round windows stop the game (time scale 0) before they change scene: the parts of the screen
// that follow the game's clock must still finish, and the overlay must then let taps through.
TEST_F(DarkLoaderTest, AFadeStartedWhileTheGameIsPausedStillEnds) {
  engine::Time::SetTimeScale(0);
  DarkLoader::Fade("Battle", true, 0);
  Run(2.5);
  EXPECT_EQ(SceneName(), "Battle");
  Run(2.1);
  EXPECT_FALSE(DarkLoader::AreWeFading());
  Frame();
  EXPECT_TRUE(engine::UITest::Click("Canvas/BattleButton"));
  EXPECT_EQ(taps, 1);

  // The same with the continue button, whose appearance also follows the game's clock.
  DarkLoader::Fade("Menu", false, 0);
  Run(7.3);
  EXPECT_EQ(ButtonText(), "Completed");
  Run(1.1);
  EXPECT_EQ(Fader()->button->colors.normalColor.a, 1.0f);
  Fader()->ClickContinue();
  Run(2.1);
  EXPECT_EQ(SceneName(), "Menu");
  EXPECT_FALSE(DarkLoader::AreWeFading());
}

TEST_F(DarkLoaderTest, AnUnknownSceneIsReportedAndTheScreenDissolvesBackToTheSceneItCovers) {
  DarkLoader::Fade("Nowhere", true, 0);
  Run(4.6);
  EXPECT_FALSE(DarkLoader::AreWeFading());
  EXPECT_EQ(SceneName(), "Menu");
  EXPECT_NE(std::find(log.begin(), log.end(), "Loading screen: no scene \"Nowhere\""), log.end());
}

TEST_F(DarkLoaderTest, TipsComeFromTheCurrentLanguageAndEmptyListsKeepTheTemplatesLook) {
  auto english = std::make_shared<LanguageItem>();
  english->tipsProfile.listTip = {{"Upgrade your turrets between rounds."}};
  english->tipsProfile.tipsFontSize = 33;
  english->menuProfile.txtLoading = "Lade";
  LanguageManager::currentLanguage = english;
  DarkLoader::Fade("Battle", false, 0);
  EXPECT_EQ(Fader()->textTip->text, "Upgrade your turrets between rounds.");
  EXPECT_EQ(Fader()->textTip->fontSize, 33);
  EXPECT_EQ(Fader()->image->sprite, "");
  EXPECT_EQ(ButtonText(), "Lade: 0%");
  Run(1.1);
  EXPECT_TRUE(Fader()->textTip->gameObject()->activeSelf());
  DarkLoader::AbortFading();  // a local fade: nothing happens
  Run(9);
  Fader()->ClickContinue();
  Run(2.1);

  // Tip group 1 with an empty second profile leaves the tip empty.
  DarkLoader::Fade("Menu", true, 1);
  EXPECT_EQ(Fader()->textTip->text, "");
}

TEST_F(DarkLoaderTest, TheNetworkScreenFollowsTheLevelLoadAndCanBeAborted) {
  float level = 0;
  DarkLoader::levelLoadingProgress = [&level] { return level; };
  DarkLoader::NetworkFade();
  ASSERT_NE(DarkLoader::init(), nullptr);
  Run(1.0);
  EXPECT_NEAR(Fader()->SliceAmount(), 0.5f, 0.05f);
  level = 0.3f;
  Run(2.0);
  EXPECT_EQ(Fader()->SliceAmount(), 0.0f);
  EXPECT_EQ(ButtonText(), "Loading: 30%");
  DarkLoader::AbortFading();
  EXPECT_FALSE(DarkLoader::AreWeFading());
  EXPECT_EQ(DarkLoader::init(), nullptr);
  Frame();
  EXPECT_EQ(engine::GameObject::Find("CanvasFader"), nullptr);

  DarkLoader::NetworkFade();
  level = 1;
  Run(0.2);
  EXPECT_TRUE(Fader()->IsFadingOut());
  Run(2.1);
  EXPECT_FALSE(DarkLoader::AreWeFading());
}

}  // namespace spacetd::test
