// Interface tweens on real time: the real-time countdown, reversals in mid-play continuing from
// the same look, and all of it running while the game is paused.
#include <gtest/gtest.h>

#include "../platform/ui/UIFixture.h"
#include "frontend/ButtonFadeAnimation.h"
#include "frontend/CanvasGroupAnimation.h"
#include "frontend/ColorChanger.h"
#include "frontend/GroupAppearance.h"
#include "frontend/HideRectAnimation.h"
#include "frontend/TabGroup.h"
#include "frontend/UnscaledTimer.h"
#include "platform/engine/Time.h"

namespace spacetd::test {

using engine::Color;
using engine::Vector2;

class TweenTest : public uitest::UITestBase {
 protected:
  // Steps of 0.01 s of real time, which pass even when the time scale is 0. The tolerances in
  // these tests allow for a step of this size.
  static void RunReal(double seconds) { engine::World::RunFor(seconds, 0.01); }
};

TEST_F(TweenTest, UnscaledTimerCountsRealTimeAndStartsPartWay) {
  // A timer that was never started counts as finished, with progress 1 and not 0.
  UnscaledTimer fresh;
  EXPECT_TRUE(fresh.IsFinished());
  EXPECT_EQ(fresh.Progress(), 1.0f);
  engine::World::RunFor(10, 0.5);
  engine::Time::SetTimeScale(0);
  UnscaledTimer timer;
  // Starting a quarter of the way in moves the start back: at clock 10 with length 2, the start is
  // 10 - 0.25 * 2 = 9.5 and the end 9.5 + 2 = 11.5.
  timer.Activate(2, 0.25f);
  EXPECT_FLOAT_EQ(timer.timeStart, 9.5f);
  EXPECT_FLOAT_EQ(timer.timeEnd, 11.5f);
  EXPECT_FLOAT_EQ(timer.Progress(), 0.25f);
  // Brings the clock to exactly 11.5, so the end moment itself already counts as finished.
  engine::World::RunFor(1.5, 0.5);
  EXPECT_TRUE(timer.IsFinished());
  EXPECT_EQ(timer.Progress(), 1.0f);
}

// A panel sliding 100 units left when hidden, 0.25 s a transition; the game is paused.
TEST_F(TweenTest, HideRectReversedAfterATenthOfASecondNeedsATenthToComeBack) {
  engine::Time::SetTimeScale(0);
  engine::Image* panel = Box("Panel", {0, 0, 50, 50});
  // Inactive while the component is added and its fields are set, so that it is first enabled with
  // its positions in place.
  panel->gameObject()->SetActive(false);
  auto* slide = panel->gameObject()->AddComponent<HideRectAnimation>();
  slide->changeX = true;
  slide->visiblePosition = {0, 0};
  slide->hidedPosition = {-100, 0};
  panel->gameObject()->SetActive(true);
  slide->SetState(HideRectAnimationState::Hided);
  RunReal(0.1);
  // 0.1 s of 0.25 s is progress 0.4, and 0.4 of the way to -100 is -40.
  EXPECT_NEAR(panel->rectTransform()->anchoredPosition().x, -40, 1.5f);
  slide->SetState(HideRectAnimationState::Hided);  // the state it has: nothing changes
  EXPECT_NEAR(slide->_progress, 0.4f, 0.02f);
  slide->SetState(HideRectAnimationState::Visible);
  // Progress counts towards the current target, so a reversal turns 0.4 into 1 - 0.4 = 0.6.
  // Starting again from 0 would make the panel jump.
  EXPECT_NEAR(slide->_progress, 0.6f, 0.02f);
  EXPECT_NEAR(panel->rectTransform()->anchoredPosition().x, -40, 1.5f);  // from the same look
  // The remaining 0.4 of 0.25 s is 0.1 s: still playing after 0.09 s, done by 0.12 s.
  RunReal(0.09);
  EXPECT_TRUE(slide->IsPlaying());
  RunReal(0.03);
  EXPECT_FALSE(slide->IsPlaying());
  // Compared exactly, because the end of the slide must land on the target and not merely near it.
  EXPECT_EQ(slide->_progress, 1.0f);
  EXPECT_EQ(panel->rectTransform()->anchoredPosition().x, 0.0f);
}

TEST_F(TweenTest, GroupAppearanceStaggersItsItemsAndHidesTheLastFirst) {
  engine::GameObject* holder = engine::GameObject::Create("Group", root());
  holder->SetActive(false);
  std::vector<engine::CanvasGroup*> items;
  auto* appearance = holder->AddComponent<GroupAppearance>();
  for (int i = 0; i < 4; ++i) {
    engine::Image* item = uitest::BoxIn(holder, "Item" + std::to_string(i), {0, 50.0f * i, 40, 40});
    items.push_back(item->gameObject()->AddComponent<engine::CanvasGroup>());
    appearance->items.emplace_back(items.back());
  }
  appearance->hidePosition = {-200, 0};
  appearance->initialState = HideRectAnimationState::Visible;
  holder->SetActive(true);
  // The last of four items starts after 3 * 0.1 = 0.3 s and takes 0.25 s, which makes 0.55 s.
  EXPECT_FLOAT_EQ(appearance->MaxTime(), 0.55f);
  // The initial state is taken on at once when the group is enabled, without playing the
  // animation.
  EXPECT_EQ(items[0]->alpha, 1.0f);
  EXPECT_TRUE(items[0]->interactable);
  appearance->SetState(HideRectAnimationState::Hided);
  RunReal(0.2);
  EXPECT_LT(items[3]->alpha, 0.3f);  // started at once
  EXPECT_EQ(items[0]->alpha, 1.0f);  // starts at 0.3 s
  // Input is cut off for the whole group as soon as hiding begins, even for an item whose own fade
  // has not started.
  EXPECT_FALSE(items[0]->interactable);
  // 0.6 s in total, just past the 0.55 s the whole group needs.
  RunReal(0.4);
  for (engine::CanvasGroup* item : items) EXPECT_EQ(item->alpha, 0.0f);
  EXPECT_EQ(items[2]->GetComponent<engine::RectTransform>()->anchoredPosition(), Vector2(-200, 0));
  appearance->SetState(HideRectAnimationState::Visible);
  RunReal(0.6);
  // The group remembers where each item stood before it was hidden and brings it back there.
  EXPECT_EQ(items[2]->GetComponent<engine::RectTransform>()->anchoredPosition(), appearance->_positions[2]);
  EXPECT_TRUE(items[2]->blocksRaycasts);
}

// Two icons on a button: the first shows in State1, the second in State2.
TEST_F(TweenTest, ButtonFadeClickedTwiceRaisesBothEventsAndReversesTheCrossFade) {
  engine::Time::SetTimeScale(0);
  engine::Button* button = MakeButton("Sound", {0, 0, 60, 60}, nullptr);
  engine::Image* icon1 = uitest::BoxIn(button->gameObject(), "On", {0, 0, 60, 60});
  engine::Image* icon2 = uitest::BoxIn(button->gameObject(), "Off", {0, 0, 60, 60});
  button->gameObject()->SetActive(false);
  auto* fade = button->gameObject()->AddComponent<ButtonFadeAnimation>();
  fade->button = button;
  fade->fadeGraphic1 = icon1;
  fade->fadeGraphic2 = icon2;
  std::vector<int> raised;
  fade->onSelectState1.Subscribe([&] { raised.push_back(1); });
  fade->onSelectState2.Subscribe([&] { raised.push_back(2); });
  button->gameObject()->SetActive(true);
  EXPECT_TRUE(icon1->gameObject()->activeSelf());
  EXPECT_FALSE(icon2->gameObject()->activeSelf());
  EXPECT_TRUE(engine::UITest::Click("Canvas/Sound"));
  RunReal(0.05);
  // Taken partway through the cross-fade; the bounds below make sure that the second click really
  // interrupts it.
  float alphaMidway = icon1->color.a;
  EXPECT_GT(alphaMidway, 0.1f);
  EXPECT_LT(alphaMidway, 0.95f);
  EXPECT_TRUE(icon2->gameObject()->activeSelf());
  fade->ButtonClick();
  // The button starts in State1, so the first click raises event 2 and the second event 1. Both
  // come at the click, without waiting for the fade to end.
  EXPECT_EQ(raised, (std::vector<int>{2, 1}));
  EXPECT_NEAR(icon1->color.a, alphaMidway, 0.05f);
  RunReal(0.3);
  EXPECT_EQ(icon1->color.a, 1.0f);
  // An icon that has faded out completely is also deactivated; during the fade both are active.
  EXPECT_FALSE(icon2->gameObject()->activeSelf());
  EXPECT_NEAR(icon1->transform()->localEulerAngles().z, 0, 1e-3f);
}

TEST_F(TweenTest, CanvasGroupFadeEndsExactlyWhilePaused) {
  engine::Time::SetTimeScale(0);
  engine::GameObject* holder = engine::GameObject::Create("Fader", root());
  auto* a = Box("A", {0, 0, 10, 10})->gameObject()->AddComponent<engine::CanvasGroup>();
  auto* b = Box("B", {0, 0, 10, 10})->gameObject()->AddComponent<engine::CanvasGroup>();
  auto* anim = holder->AddComponent<CanvasGroupAnimation>();
  anim->groups = {engine::Ref<engine::CanvasGroup>(a), engine::Ref<engine::CanvasGroup>(b)};
  // An alpha that is neither shown nor hidden, so that any write by the new component would be
  // noticed.
  a->alpha = 0.7f;
  Frame();
  EXPECT_EQ(a->alpha, 0.7f);  // nothing set when created
  anim->SetHided(true);
  RunReal(0.3);
  EXPECT_EQ(a->alpha, 0.0f);
  EXPECT_EQ(b->alpha, 0.0f);
  anim->SetHided(false);
  RunReal(0.3);
  EXPECT_EQ(b->alpha, 1.0f);
}

TEST(ColorChangerTest, TheThemeEndsOnItsEndDateAndAMalformedDateSwitchesItOff) {
  ColorChanger changer;
  EXPECT_FALSE(changer.IsExpiredOn(2099, 12, 31));  // no date check
  changer.checkDate = true;
  changer.date = "31.12.2099";
  EXPECT_FALSE(changer.IsExpiredOn(2099, 12, 30));
  // The end date is exclusive: the theme is already off on that day.
  EXPECT_TRUE(changer.IsExpiredOn(2099, 12, 31));
  EXPECT_TRUE(changer.IsExpiredOn(2100, 1, 1));
  // A wrong separator, a day and month without leading zeros, a day February does not have, and
  // letters. The date asked about is in 2000, long before 2099, so only a rejected format can make
  // these expired.
  for (const char* bad : {"31/12/2099", "1.1.2099", "31.02.2099", "ab.cd.efgh", ""}) {
    changer.date = bad;
    EXPECT_TRUE(changer.IsExpiredOn(2000, 1, 1)) << bad;
  }
}

TEST(ColorChangerTest, HueReplacementKeepsSaturationValueAndAlpha) {
  ColorChanger changer;
  changer.images.color = Color(0, 1, 0, 1);  // green theme
  Color grey(0.4f, 0.4f, 0.4f, 0.5f);
  // Grey has no saturation, so a new hue changes nothing and the colour comes back equal, alpha
  // included.
  EXPECT_EQ(changer.UpdateHSVColor(grey), grey);
  // A red of brightness 2 given the hue of blue becomes a blue of brightness 2.
  Color bright = WithHue(Color(2, 0, 0, 0.3f), HueOf(Color(0, 0, 1, 1)));
  EXPECT_NEAR(bright.b, 2.0f, 1e-5f);  // over-bright values are not clamped
  EXPECT_NEAR(bright.r, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(bright.a, 0.3f);

  TabGroup group;
  group.normalColor = Color(1, 0, 0, 0.8f);
  group.selectedColor = Color(0.1f, 0.2f, 0.3f, 1);
  changer.tabGroups.normalColor = Color(0, 0, 1, 1);
  changer.tabGroups.selectedColor = Color(1, 1, 1, 1);
  changer.tabGroups.tabGroups.emplace_back(&group);
  changer.tabGroups.tabGroups.emplace_back(nullptr);  // missing entries are skipped
  // Red with alpha 0.8 takes only the hue of the theme's blue and keeps its alpha.
  changer.ApplyTheme();
  EXPECT_NEAR(group.normalColor.b, 1.0f, 1e-5f);
  EXPECT_NEAR(group.normalColor.r, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(group.normalColor.a, 0.8f);
  // Keeping the old saturation and value could not give white, so here the theme's colour is taken
  // over whole.
  EXPECT_EQ(group.selectedColor, Color(1, 1, 1, 1));
}

}  // namespace spacetd::test
