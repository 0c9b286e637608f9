// The match HUD's progress bar and score counter: the state byte, the caption's two numbers, a
// show during the fade-out, the moving band, and a counter that steps a tenth of the way (at
// least one point) toward the score.
#include <gtest/gtest.h>

#include "core/CombatFixture.h"
#include "multiplayer/ProgressIndicator.h"
#include "platform/engine/World.h"

namespace spacetd {
namespace {

// Builds the bar by hand, with its canvas group, fill image, band and caption as real components,
// and wires each into the public fields. The caption list gets a single entry, so text id 0 is the
// one id that has a caption.
class ProgressTest : public test::CombatTest {
 protected:
  void SetUp() override {
    test::CombatTest::SetUp();
    engine::GameObject* object = engine::GameObject::Create("Progress");
    object->AddComponent<engine::RectTransform>();
    bar = object->AddComponent<ProgressIndicator>();
    bar->group = object->AddComponent<engine::CanvasGroup>();
    bar->fillImage = engine::GameObject::Create("Fill", object)->AddComponent<engine::Image>();
    engine::GameObject* band = engine::GameObject::Create("Handle", object);
    bar->handle = band->AddComponent<engine::RectTransform>();
    bar->text = engine::GameObject::Create("Caption", object)->AddComponent<engine::Text>();
    MemoLocalization caption;
    caption.english = "Saved {0} of {1}";
    bar->textProfile = {caption};
  }
  // Advances the world in 0.02 s frames. The 1e-9 margin absorbs the rounding error of the
  // repeated addition, so Run(0.6) gives 30 frames and not 31.
  static void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.02) engine::World::Frame(0.02);
  }
  ProgressIndicator* bar = nullptr;
};

TEST_F(ProgressTest, TheStateByteShowsAndHidesTheBarAndCarriesItsValue) {
  engine::World::Frame(0.02);
  ASSERT_EQ(ProgressIndicator::GetInstance(), bar);
  EXPECT_FALSE(bar->gameObject()->activeSelf()) << "the bar starts hidden";
  EXPECT_EQ(bar->State(), 0);

  // The top bit says shown and the low seven bits carry a percentage, so 0x80 + 45 reads back as
  // 0.45.
  bar->SetState(0x80 + 45);
  EXPECT_TRUE(bar->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(bar->Value(), 0.45f);
  Run(0.6);
  EXPECT_FLOAT_EQ(bar->group->alpha, 1.0f);
  EXPECT_EQ(bar->State(), 0x80 + 45);

  // The same 45 without the top bit starts the fade-out. State drops the bit at once, while the
  // object stays active until the fade has ended.
  bar->SetState(45);
  EXPECT_TRUE(bar->IsHiding);
  EXPECT_EQ(bar->State(), 45) << "hiding counts as not shown";
  Run(0.6);
  EXPECT_FALSE(bar->gameObject()->activeSelf());

  bar->SetState(0x80 | 127);  // more than 100 percent is full
  EXPECT_FLOAT_EQ(bar->Value(), 1.0f);
}

TEST_F(ProgressTest, TheCaptionTakesTheValueTimesTheMaximumAndTheMaximum) {
  engine::World::Frame(0.02);
  bar->MaxIntValue = 12;
  bar->Show(0);
  bar->SetValue(0.5f);
  EXPECT_EQ(bar->Caption(), "Saved 6 of 12");
  // 0.99 of 12 is 11.88 and the caption says 11: the count is cut off, not rounded, so 12 of 12
  // cannot appear early.
  bar->SetValue(0.99f);
  EXPECT_EQ(bar->Caption(), "Saved 11 of 12");
  bar->Show(-1);
  Run(0.1);
  EXPECT_EQ(bar->Caption(), "") << "no text id, no caption";
  bar->Show(7);
  Run(0.1);
  EXPECT_EQ(bar->Caption(), "") << "an id past the caption list shows an empty caption";
}

TEST_F(ProgressTest, AShowDuringTheFadeOutFadesInAgainOnceTheFadeOutHasEnded) {
  engine::World::Frame(0.02);
  bar->Show(-1);
  Run(0.6);
  bar->Hide();
  Run(0.2);
  bar->Show(-1);
  // The request is remembered in needToShow. 0.4 s after Hide the bar is still hiding; by 0.6 s it
  // has finished, and the remembered show keeps the object active.
  EXPECT_TRUE(bar->needToShow);
  Run(0.2);
  EXPECT_TRUE(bar->IsHiding) << "the fade-out runs to its end";
  Run(0.2);
  EXPECT_FALSE(bar->IsHiding);
  EXPECT_TRUE(bar->gameObject()->activeSelf());
  Run(0.6);
  EXPECT_FLOAT_EQ(bar->group->alpha, 1.0f);
}

TEST_F(ProgressTest, TheFastValueLeadsAndTheSlowOneFollowsAsABand) {
  engine::World::Frame(0.02);
  bar->Show(-1);
  bar->SetValue(0.8f);
  Run(0.1);
  // After a tenth of a second the two factors are already far apart, which gives the band a width
  // to check.
  EXPECT_GT(bar->hFactor, 0.7f);
  EXPECT_LT(bar->hFactor2, 0.3f);
  const engine::RectTransform& band = *bar->handle;
  // The anchors take the smaller and larger factor, so the band keeps a non-negative width
  // whichever of them leads.
  EXPECT_FLOAT_EQ(band.anchorMin().x, std::min(bar->hFactor, bar->hFactor2));
  EXPECT_FLOAT_EQ(band.anchorMax().x, std::max(bar->hFactor, bar->hFactor2));
  EXPECT_FLOAT_EQ(bar->fillImage->fillAmount(), bar->hFactor2);
  Run(6);
  EXPECT_NEAR(bar->hFactor2, 0.8f, 0.01f);
}

TEST(ScoreCounter, StepsATenthOfTheWayAndAtLeastOnePoint) {
  struct Case {
    float shown;
    int score;
    float next;
  };
  // A gap of 500 moves by 50, while a gap of 3 would move by 0.3 and is raised to one point. From
  // 1002.5 the step is held to the half point left, so it lands on 1003 without passing it.
  // Falling scores follow the same rule.
  const Case cases[] = {{1000, 1003, 1001}, {1001, 1003, 1002}, {1002, 1003, 1003}, {1003, 1003, 1003},
                        {1000, 1500, 1050}, {1000, 990, 999},   {1000, 500, 950},   {0, 7, 1},
                        {1002.5f, 1003, 1003}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(NetAnimateScores::Step(c.shown, c.score, 0.1f), c.next) << c.shown << " -> " << c.score;
}

}  // namespace
}  // namespace spacetd
