// The battle HUD in the chosen language: its captions, the round caption and the windows that
// open after the language changed.
#include "RoundsFixture.h"
#include "frontend/LanguageManager.h"
#include "rounds/TransitionWindow.h"

namespace spacetd::test {
namespace {

class HudLanguageTest : public RoundsTest {
 protected:
  static void Choose(const std::string& name) { LanguageManager::GetInstance()->SetLanguage(name); }
};

TEST_F(HudLanguageTest, SwitchingToRussianRewritesTheCaptionsOnScreen) {
  Choose("English");
  EXPECT_EQ(engine::UITest::TextOf("Hud/Controls/Fire"), "FIRE");
  EXPECT_EQ(engine::UITest::TextOf("Hud/Resources/CreditsCaption"), "Credits");

  Choose("Русский");
  EXPECT_EQ(engine::UITest::TextOf("Hud/Controls/Fire"), "ОГОНЬ");
  EXPECT_EQ(engine::UITest::TextOf("Hud/Controls/Switch"), "СЛЕДУЮЩАЯ ТУРЕЛЬ");
  EXPECT_EQ(engine::UITest::TextOf("Hud/Start"), "СТАРТ");
  EXPECT_EQ(engine::UITest::TextOf("Hud/Resources/CreditsCaption"), "Кредиты");
  EXPECT_EQ(engine::UITest::TextOf("Hud/Resources/CrystalsCaption"), "Кристаллы");
  // The round caption is the HUD's own: the level's name stays in its English field (the test
  // level has no Russian name), the round word is Russian.
  EXPECT_NE(engine::UITest::TextOf("Hud/Caption").find(", Раунд #1"), std::string::npos);
  EXPECT_EQ(engine::UITest::TextOf("Hud/RoundMessage/Text"), LanguageManager::GameTexts().txtPrepareWave);
  EXPECT_EQ(engine::UITest::TextOf("Hud/RoundMessage/Text").rfind("Приготовьтесь", 0), 0u);

  Choose("English");
  EXPECT_EQ(engine::UITest::TextOf("Hud/Controls/Fire"), "FIRE");
}

TEST_F(HudLanguageTest, AWindowClosedDuringTheChangeOpensInTheNewLanguage) {
  CloseStory();
  ASSERT_FALSE(engine::UIPath::Find("Hud/Results", true)->activeSelf());
  Choose("Deutsch");
  Tap("Hud/Start");
  ASSERT_TRUE(PlayUntilResults());
  EXPECT_EQ(engine::UITest::TextOf("Hud/Results/Title"), "SIEG");
  EXPECT_EQ(engine::UITest::TextOf("Hud/Results/DestroyedCaption"), "Zerstörte Schiffe");
  EXPECT_EQ(engine::UITest::TextOf("Hud/Results/Collect"), "EINSAMMELN");
}

TEST_F(HudLanguageTest, TheStoryMessageUsesTheWordsAndTheTextOfTheChosenLanguage) {
  Choose("Italiano");
  auto* story = engine::UIPath::Find<TransitionWindow>("Hud/Transition", true);
  ASSERT_NE(story, nullptr);
  story->gameObject()->SetActive(false);
  story->Activate(true, 0);
  context.RunFrames(1);
  const std::string text = engine::UITest::TextOf("Hud/Transition/Text");
  EXPECT_EQ(text.rfind("Da: ", 0), 0u) << text;
  EXPECT_NE(text.find("\nA: "), std::string::npos) << text;
  EXPECT_NE(text.find("\nMessaggio:\n"), std::string::npos) << text;
  EXPECT_EQ(engine::UITest::TextOf("Hud/Transition/Close"), "OK");
}

}  // namespace
}  // namespace spacetd::test
