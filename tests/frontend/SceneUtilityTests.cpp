// The small scene utilities: spinner, pulse, frame-rate label, screenshot names, date switches,
// and the camera shake and screenshot tool going with their scene.
#include <gtest/gtest.h>

#include "frontend/CamShake.h"
#include "frontend/ConstantRotation2.h"
#include "frontend/DateActivator.h"
#include "frontend/FpsDisplay.h"
#include "frontend/JuicyScreenSaver.h"
#include "enemies/SceneDecorations.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/render/MeshRenderer.h"

namespace spacetd {
namespace {

// Builds small scenes by hand and moves them on by fixed steps or direct calls, so that spins,
// pulses, frame rates and dates give exact numbers. The world is reset before and after each test
// because objects live in one shared world. Components that read their fields when they wake are
// filled in while their object is inactive and switched on afterwards. Dates are passed in as
// values instead of being taken from the clock.
class SceneUtilityTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::World::Reset(); }
  void TearDown() override { engine::World::Reset(); }
  static std::tm Day(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0: 7 March 2026 is stored as 126, 2, 7. The
    // weekday and day of the year stay 0, so code under test must not depend on them.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
  }
};

TEST_F(SceneUtilityTest, ASpinnerWithAnAxisOfTwoTurnsTwiceItsSpeed) {
  auto* spin = engine::GameObject::Create("Spinner")->AddComponent<ConstantRotation2>();
  // The axis is not brought to length 1, so its length scales the speed: 2 doubles the turn, and
  // 200 × 0.2 s gives 40 degrees.
  spin->localRotationAxis = {0, 2, 0};
  engine::World::StepFixed(10);  // 0.2 s at 200 degrees a second
  EXPECT_NEAR(spin->transform()->localEulerAngles().y, 40, 1e-3);
}

TEST_F(SceneUtilityTest, ALoopedPulseWrapsItsProgress) {
  engine::Time::SetFixedDeltaTime(0.3);
  engine::GameObject* flash = engine::GameObject::Create("Pulse");
  flash->SetActive(false);
  flash->AddComponent<engine::MeshRenderer>();
  auto* pulse = flash->AddComponent<MeshAnimation>();
  pulse->scaleCurve = engine::AnimationCurve::Linear(0, 1, 1, 2);
  pulse->alphaCurve = engine::AnimationCurve::Constant(0, 1, 1);
  flash->SetActive(true);
  // Steps of 0.3 over a curve of length 1: the fourth reaches 1.2 and wraps to 0.2 instead of
  // starting again at 0, so the part past the end is kept.
  for (float expected : {0.3f, 0.6f, 0.9f, 0.2f}) {
    engine::World::StepFixed(1);
    EXPECT_NEAR(pulse->Factor(), expected, 1e-4);
  }
  // The scale runs from 1 to 2 along the curve, so progress 0.2 gives 1.2.
  EXPECT_NEAR(flash->transform().localScale().x, 1.2f, 1e-4);
  // The step length is shared by the whole process. The spinner test counts on 0.02, as ten steps
  // must make 0.2 s.
  engine::Time::SetFixedDeltaTime(0.02);
}

TEST_F(SceneUtilityTest, TheFrameRateLabelSettlesOnFiftyAndASlowFrameMovesItATenth) {
  auto* label = engine::GameObject::Create("Fps")->AddComponent<FpsDisplay>();
  // Each tick closes a tenth of the gap to the new frame time, so after 300 ticks almost nothing
  // of the starting value is left, and 1 / 0.02 gives 50.
  for (int i = 0; i < 300; ++i) label->Tick(0.02f);
  EXPECT_EQ(FpsDisplay::Format(label->fps), "50 fps");
  label->Tick(0.12f);
  EXPECT_NEAR(label->deltaTime, 0.03f, 1e-5);  // 0.02 + (0.12 - 0.02) / 10
}

TEST_F(SceneUtilityTest, ScreenshotsNamedOnTheTwelveHourClockShareANameMorningAndEvening) {
  EXPECT_EQ(JuicyScreenSaver::FileName(Day(2026, 3, 7, 9, 15, 2)), "/../Screenshots/2026-03-07 09-15-02.png");
  EXPECT_EQ(JuicyScreenSaver::FileName(Day(2026, 3, 7, 21, 15, 2)), "/../Screenshots/2026-03-07 09-15-02.png");
  // The first hour after midnight is written as 12, not 00, and the name carries no morning or
  // evening mark.
  EXPECT_EQ(JuicyScreenSaver::FileName(Day(2026, 3, 7, 0, 5, 0)), "/../Screenshots/2026-03-07 12-05-00.png");
}

TEST_F(SceneUtilityTest, TheDateSwitchReadsOnlyExactDatesAndTreatsTheRestAsPassed) {
  const std::tm today = Day(2026, 12, 24);
  struct Case { const char* date; bool before; };
  // The day itself already counts as passed. "5.1.2027" lies in the future but lacks the leading
  // zeros, and 31 February does not exist, so both read as not before.
  for (Case c : {Case{"25.12.2026", true}, Case{"24.12.2026", false}, Case{"01.01.2026", false}, Case{"5.1.2027", false},
                 Case{"31.02.2027", false}, Case{"garbage", false}, Case{"", false}})
    EXPECT_EQ(DateActivator::IsBefore(c.date, today), c.before) << c.date;

  engine::GameObject* holder = engine::GameObject::Create("Season");
  holder->SetActive(false);
  auto* season = holder->AddComponent<DateActivator>();
  engine::GameObject* snow = engine::GameObject::Create("Snow");
  snow->SetActive(false);
  engine::GameObject* leaves = engine::GameObject::Create("Leaves");
  season->date = "25.12.2026";
  season->activeBefore.emplace_back(snow);
  season->activeAfter.emplace_back(leaves);
  holder->SetActive(true);  // the check is off: nothing changes
  EXPECT_FALSE(snow->activeSelf());
  // Called directly with a chosen day, which works even though the component's own check is
  // switched off.
  season->Apply(today);
  engine::World::Frame(0.0);
  EXPECT_TRUE(snow->activeSelf());
  EXPECT_EQ(engine::GameObject::Find("Leaves"), nullptr);  // destroyed, not hidden
}

TEST_F(SceneUtilityTest, TheShakeDecaysAndItAndTheScreenshotToolGoWithTheirScene) {
  engine::GameObject* camera = engine::GameObject::Create("Camera");
  auto* shake = camera->AddComponent<CamShake>();
  auto* shots = camera->AddComponent<JuicyScreenSaver>();
  engine::World::StepFixed(1);
  ASSERT_EQ(CamShake::GetInstance(), shake);
  ASSERT_EQ(JuicyScreenSaver::GetInstance(), shots);
  shake->Shake();
  EXPECT_TRUE(shake->IsShaking());
  EXPECT_GT(engine::Vec3::Magnitude(shake->shakeVect), 0.0f);
  // 30 steps of 0.02 s give the shake 0.6 s to die down.
  engine::World::StepFixed(30);
  EXPECT_FALSE(shake->IsShaking());
  EXPECT_LE(shake->curDist, 0.21f);
  // Destroyed at once rather than at a frame's end, so the two instance pointers can be checked on
  // the next lines.
  engine::DestroyImmediate(camera);
  EXPECT_EQ(CamShake::GetInstance(), nullptr);
  EXPECT_EQ(JuicyScreenSaver::GetInstance(), nullptr);
  JuicyScreenSaver::CaptureCam(false, true);  // no tool in this scene: nothing happens
}

}  // namespace
}  // namespace spacetd
