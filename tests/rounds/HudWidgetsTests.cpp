// The HUD's small widgets: the cursor pulse, the drag-to-turn view and the click-only button on
// their own, then where the battle scene puts them, with the game window base of the HUD's windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../platform/ui/UIFixture.h"
#include "RoundsFixture.h"
#include "frontend/NiceSlider.h"
#include "platform/engine/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "rounds/CameraView.h"
#include "rounds/CursorAnimation.h"
#include "rounds/EventButton.h"
#include "rounds/ScriptableTask.h"
#include "rounds/UpgradeWindow.h"

namespace spacetd::test {
namespace {

using engine::Vector2;
using engine::Vector3;

// [SECTION] The widgets on their own

class HudWidgetTest : public uitest::UITestBase {
 protected:
  // Frames of an eighth of a second of real time (exact in binary, so cycles end on a frame); the
  // game is paused in some cases, so only real time runs there.
  static void RunReal(double seconds) { engine::World::RunFor(seconds, 0.125); }
};

struct PulseCase {
  const char* name;
  bool looped;
  bool disableAfterEnd;
  double seconds;  // real time after the enable
  bool active;
  float factor;    // where the cycle stands
};

// A one-second pulse of three iterations, fading from 1 to 0 and growing from 1 to 2.
class CursorPulseTest : public HudWidgetTest, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(CursorPulseTest, StopsOnTheCurvesEndAfterItsIterationsAndSwitchesOffOnlyWhenTold) {
  const PulseCase& c = GetParam();
  engine::Time::SetTimeScale(0);
  engine::Image* ring = Box("Ring", {100, 100, 40, 40});
  ring->gameObject()->SetActive(false);
  auto* pulse = ring->gameObject()->AddComponent<CursorAnimation>();
  pulse->looped = c.looped;
  pulse->iterations = 3;
  pulse->disableAfterEnd = c.disableAfterEnd;
  pulse->changeRotation = false;
  pulse->alphaCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
  pulse->scaleCurve = engine::AnimationCurve::Linear(0, 1, 1, 2);
  ring->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(ring->color.a, 1);  // the curves' start at once
  RunReal(c.seconds);
  EXPECT_EQ(ring->gameObject()->activeSelf(), c.active);
  EXPECT_NEAR(pulse->Factor(), c.factor, 1e-3);
  EXPECT_NEAR(ring->color.a, 1 - c.factor, 1e-3);
  EXPECT_NEAR(ring->transform()->localScale().x, 1 + c.factor, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CursorPulseTest,
    ::testing::Values(PulseCase{"MidSecondCycle", false, false, 1.5, true, 0.5f},
                      PulseCase{"HeldOnTheEndAfterThreeCycles", false, false, 4.5, true, 1.0f},
                      PulseCase{"StillRunningInTheThirdCycle", false, true, 2.5, true, 0.5f},
                      PulseCase{"SwitchedOffAfterThreeCycles", false, true, 3.25, false, 1.0f},
                      // Looped, the iteration count does not matter and nothing switches off.
                      PulseCase{"LoopedGoesOn", true, true, 4.5, true, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudWidgetTest, ACursorPulseRefreshedAfterItsEndPlaysItsIterationsAgain) {
  engine::Image* ring = Box("Ring", {100, 100, 40, 40});
  ring->gameObject()->SetActive(false);
  auto* pulse = ring->gameObject()->AddComponent<CursorAnimation>();
  pulse->looped = false;
  pulse->iterations = 1;
  pulse->changeRotation = false;
  pulse->alphaCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
  pulse->scaleCurve = engine::AnimationCurve::Linear(0, 1, 1, 1);
  ring->gameObject()->SetActive(true);
  RunReal(1.5);
  ASSERT_FLOAT_EQ(pulse->Factor(), 1);
  pulse->Refresh();
  RunReal(0.375);
  EXPECT_NEAR(pulse->Factor(), 0.375f, 1e-3);
  EXPECT_EQ(pulse->Iteration(), 0);
}

// A turned object at (10, 350, 0): the view reads 350 and adds half a degree per pixel dragged.
TEST_F(HudWidgetTest, DraggingTheViewTurnsItsObjectByTheMovementTimesTheSpeed) {
  engine::GameObject* turned = engine::GameObject::Create("Turned");
  turned->transform().SetLocalEulerAngles({10, 350, 0});
  engine::Image* area = Box("Area", {100, 100, 300, 200});
  area->gameObject()->SetActive(false);
  auto* view = area->gameObject()->AddComponent<CameraView>();
  view->camObject = &turned->transform();
  view->speedAngleY = 0.5f;
  area->gameObject()->SetActive(true);
  EXPECT_NEAR(view->angles.y, 350, 1e-3);

  engine::UITest::Drag(Vector2(200, 200), Vector2(60, 40), 6);  // the vertical part turns nothing
  Frame(2);
  EXPECT_NEAR(view->angles.y, 380, 1e-3);
  EXPECT_NEAR(view->angles.x, 10, 1e-3);
  const Vector3 forward = turned->transform().localRotation() * Vector3(0, 0, 1);
  const Vector3 expected = engine::Quat::Euler(10, 20, 0) * Vector3(0, 0, 1);
  EXPECT_NEAR(forward.x, expected.x, 1e-4);
  EXPECT_NEAR(forward.y, expected.y, 1e-4);
  EXPECT_NEAR(forward.z, expected.z, 1e-4);
}

TEST_F(HudWidgetTest, AClickOnlyButtonAnswersClicksAndNothingElse) {
  engine::Image* face = Box("Face", {100, 100, 100, 60});
  int clicks = 0;
  face->gameObject()->AddComponent<EventButton>()->onClick.Subscribe([&clicks] { ++clicks; });
  engine::UITest::Drag(Vector2(150, 130), Vector2(120, 0), 6);  // a drag away is no click
  Frame(2);
  EXPECT_EQ(clicks, 0);
  Tap({150, 130});
  EXPECT_EQ(clicks, 1);
}

// [SECTION] In the battle scene

class BattleWidgetsTest : public RoundsTest {
 protected:
  static engine::GameObject* Find(const std::string& path) { return engine::UIPath::Find(path, true); }
  static bool Shown(const std::string& path) {
    engine::GameObject* object = Find(path);
    return object && object->activeInHierarchy();
  }
};

TEST_F(BattleWidgetsTest, ATapOnTheStoryMessageClosesItAsOkDoes) {
  ASSERT_TRUE(Shown("Hud/Transition"));
  EXPECT_FALSE(Shown("Hud/Cursor"));
  Tap("Hud/Transition");
  context.RunFrames(2);
  EXPECT_FALSE(Shown("Hud/Transition"));
}

TEST_F(BattleWidgetsTest, TheTopWindowHidesTheRoundViewWhileOpenAndTheCursorPulsesWhenItReturns) {
  CloseStory();
  context.RunFrames(2);
  ASSERT_TRUE(Shown("Hud/Cursor"));
  ASSERT_TRUE(Shown("Hud/RoundMessage"));
  Tap("Hud/ButtonTop100");
  ASSERT_TRUE(Shown("Hud/Top100"));
  EXPECT_FALSE(Shown("Hud/Cursor"));
  EXPECT_FALSE(Shown("Hud/RoundMessage"));

  Find("Hud/Top100")->SetActive(false);
  context.RunFrames(1);
  EXPECT_TRUE(Shown("Hud/Cursor"));
  EXPECT_TRUE(Shown("Hud/RoundMessage"));
  // Three pulses of 0.6 s from the cursor's return, then the ring rests faded out.
  auto* pulse = Find("Hud/Cursor/Pulse")->GetComponent<CursorAnimation>();
  EXPECT_LT(pulse->Factor(), 0.1f);
  Seconds(2);
  EXPECT_EQ(pulse->Iteration(), 3);
  EXPECT_FLOAT_EQ(pulse->Factor(), 1);
  EXPECT_NEAR(Find("Hud/Cursor/Pulse")->GetComponent<engine::Image>()->color.a, 0, 1e-4);
  EXPECT_TRUE(Shown("Hud/Cursor/Pulse"));
}

TEST_F(BattleWidgetsTest, DraggingAcrossTheUpgradePreviewTurnsTheTurretOnItsSpot) {
  CloseStory();
  Tap("Hud/Buttons2/Upgrade");
  ASSERT_TRUE(Shown("Hud/Upgrade/PreviewDrag"));
  auto* window = Find("Hud/Upgrade")->GetComponent<UpgradeWindow>();
  engine::Transform* spot = window->previewSpot.Get();
  ASSERT_NE(spot, nullptr);
  const float before = spot->localEulerAngles().y;
  ASSERT_TRUE(engine::UITest::Drag("Hud/Upgrade/PreviewDrag", Vector2(-80, 0), 8));
  context.RunFrames(2);
  // 80 pixels to the left at half a degree each.
  EXPECT_NEAR(std::remainder(spot->localEulerAngles().y - before + 40.0f, 360.0f), 0, 1e-2);
}

// A fighter task of goal 100, 30 kills in: the row's bar fills from empty to 0.3.
TEST_F(BattleWidgetsTest, TheTaskRowsBarFillsTowardTheKillsSoFar) {
  CloseStory();
  Tap("Hud/Tasks");
  ASSERT_TRUE(Shown("Hud/TasksWindow"));
  auto* row = engine::World::FindObjectOfType<TaskItem>();
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->task, nullptr);
  row->task->MaxValue = 100;
  row->task->currentValue = 30;
  row->UpdateItem();
  NiceSlider* bar = row->progressBar.Get();
  ASSERT_NE(bar, nullptr);
  Seconds(0.35);
  // A few updates of 58 %: the quick level is nearly there, the trailing one far behind.
  EXPECT_GT(bar->hFactor, 0.25f);
  EXPECT_LT(bar->hFactor2, 0.1f);
  Seconds(20);
  EXPECT_NEAR(bar->hFactor, 0.3f, 1e-3);
  EXPECT_NEAR(bar->hFactor2, 0.3f, 1e-2);
  EXPECT_NEAR(bar->fillImage.Get()->fillAmount(), std::min(bar->hFactor, bar->hFactor2), 1e-5);
}

// Three stars, 0.2 s apart, 0.35 s each: the third has not begun when the window opens, and
// after a second all three stand in their places, fully shown.
TEST_F(BattleWidgetsTest, TheResultsStarsDropInOneAfterAnother) {
  std::vector<std::unique_ptr<LevelProfile>> levels;
  levels.push_back(MakeLevel("First", 3));
  UseLevels(std::move(levels));
  CloseStory();
  Tap("Hud/Start");
  ASSERT_TRUE(PlayUntilResults());
  auto star = [](int i) { return Find("Hud/Results/Stars/Star" + std::to_string(i)); };
  EXPECT_LT(star(3)->GetComponent<engine::CanvasGroup>()->alpha, 0.1f);
  Seconds(1);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(star(i)->GetComponent<engine::CanvasGroup>()->alpha, 1);
    EXPECT_EQ(engine::RectTransform::Of(star(i))->anchoredPosition(), Vector2(static_cast<float>(i - 2) * 64, 0));
  }
}

}  // namespace
}  // namespace spacetd::test
