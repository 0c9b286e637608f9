// The orbit camera: taps against drags, presses over buttons, pinch zoom within its limits, the
// pitch limit and the two-finger slide.
#include "CombatFixture.h"
#include "core/RotateCamera.h"
#include "platform/input/InputInjector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIFactory.h"

namespace spacetd::test {
namespace {

// The static click events and a fixed frame length carry these tests: SetUp hooks a counter to
// each event, and presses are timed by counting frames.
class RotateCameraTest : public CombatTest {
 protected:
  // The rig at the origin, a camera 50 units back (limits 30..100), frames of 1/60 s.
  void SetUp() override {
    CombatTest::SetUp();
    // The click events are static and outlive a fixture, so they are emptied before the counters
    // subscribe; a handler left from another test would otherwise run here too.
    RotateCamera::OnClickUp.Clear();
    RotateCamera::OnClickDown.Clear();
    engine::GameObject* position = engine::GameObject::Create("Position");
    engine::GameObject* rotation = engine::GameObject::Create("Rotation", position);
    engine::GameObject* distance = engine::GameObject::Create("Distance", rotation);
    engine::GameObject* holder = engine::GameObject::Create("Orbit");
    // The component joins an inactive object, so its three transforms are already assigned when
    // the rig first becomes active.
    holder->SetActive(false);
    camera = holder->AddComponent<RotateCamera>();
    camera->SetCameraSettings(&position->transform(), &rotation->transform(), &distance->transform());
    holder->SetActive(true);
    RotateCamera::OnClickDown.Subscribe([this](const engine::Vector3&) { ++downs; });
    RotateCamera::OnClickUp.Subscribe([this](const engine::Vector3&) { ++ups; });
    Frame();
  }
  void TearDown() override {
    // The subscribed lambdas capture this fixture and must be gone before it is destroyed.
    RotateCamera::OnClickUp.Clear();
    RotateCamera::OnClickDown.Clear();
    CombatTest::TearDown();
  }
  static void Frame(int frames = 1) {
    // The step is constant, so frame counts are press times: 6 frames make 0.1 s and 60 make a
    // second.
    for (int i = 0; i < frames; ++i) engine::World::Frame(1.0 / 60.0);
  }
  RotateCamera* camera = nullptr;
  int downs = 0, ups = 0;
};

TEST_F(RotateCameraTest, AStillPressClicksHoweverLongAndAMovedOneOnlyWhenQuick) {
  // The first press never moves, so even after a full second its release counts as a click.
  engine::InputInjector::PointerDown(0, {500, 500});
  Frame(60);  // a second held still
  engine::InputInjector::PointerUp(0, {500, 500});
  Frame();
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  engine::InputInjector::PointerDown(0, {500, 500});
  Frame();
  engine::InputInjector::PointerMove(0, {540, 500});
  Frame(20);  // a third of a second: an orbit, not a tap
  engine::InputInjector::PointerUp(0, {540, 500});
  Frame();
  EXPECT_EQ(ups, 1);
  engine::InputInjector::PointerDown(0, {500, 500});
  Frame();
  // Five pixels of movement still click here because the release comes about two frames, or 0.03
  // s, after the press.
  engine::InputInjector::PointerMove(0, {505, 500});
  Frame();
  engine::InputInjector::PointerUp(0, {505, 500});  // released within 0.1 s
  Frame();
  EXPECT_EQ(ups, 2);
}

TEST_F(RotateCameraTest, APressOverAButtonRaisesNothing) {
  engine::UIFactory::CreateEventSystem("Events");
  engine::Canvas* canvas = engine::UIFactory::CreateCanvas("Ui");
  engine::Button* button = engine::UIFactory::CreateButton(canvas->gameObject(), "Button", "B", {200, 200});
  // The press lands on the button's own position, so the UI claims it and neither the down nor the
  // up event may fire.
  engine::Vector3 at = button->transform()->position();
  Frame();
  engine::InputInjector::PointerDown(0, {at.x, at.y});
  Frame();
  engine::InputInjector::PointerUp(0, {at.x, at.y});
  Frame();
  EXPECT_EQ(downs, 0);
  EXPECT_EQ(ups, 0);
}

TEST_F(RotateCameraTest, PinchingApartToTwiceTheSpanHalvesTheDistanceDownToTheMinimum) {
  engine::InputInjector::PointerDown(0, {900, 500});
  engine::InputInjector::PointerDown(1, {1000, 500});
  // This frame lets the camera see both fingers at their starting span of 100 before they move
  // apart.
  Frame();
  engine::InputInjector::PointerMove(0, {850, 500});
  engine::InputInjector::PointerMove(1, {1050, 500});  // 100 apart to 200, in opposite directions
  Frame();
  EXPECT_FLOAT_EQ(camera->CurrentDistance(), 30);  // 50 halved is 25, held at 30
  EXPECT_FLOAT_EQ(camera->SlidePosition().z, 0);  // opposite swipes do not slide
}

TEST_F(RotateCameraTest, APitchDragStopsAtNinetyDegrees) {
  engine::InputInjector::PointerDown(0, {500, 200});
  Frame();
  // Ten moves ask for about 330 degrees in all, far beyond the limit, and the pitch must rest on
  // it exactly. Dragging upward makes yDeg negative.
  for (int y = 600; y <= 4200; y += 400) {  // 33 degrees a frame upward
    engine::InputInjector::PointerMove(0, {500, static_cast<float>(y)});
    Frame();
  }
  EXPECT_FLOAT_EQ(camera->yDeg, -90);
}

TEST_F(RotateCameraTest, TwoFingersSwipingTogetherSlideWithinTheLimit) {
  camera->SetMaxSliding(10);
  engine::InputInjector::PointerDown(0, {900, 500});
  engine::InputInjector::PointerDown(1, {1000, 500});
  Frame();
  engine::InputInjector::PointerMove(0, {1100, 500});
  engine::InputInjector::PointerMove(1, {1200, 500});
  Frame();
  // Each finger moved 200 pixels, 400 together; twice that over the 1920 pixel width is 0.417 of
  // the limit of 10, so z is about 4.17.
  EXPECT_NEAR(camera->SlidePosition().z, 10 * 2 * 400.0f / 1920, 1e-4);
  camera->DeltaSlide(5);
  // A plain sum would give 4.17 + 5 = 9.17, so the argument is not simply added to z; the result
  // is held at the limit.
  EXPECT_FLOAT_EQ(camera->SlidePosition().z, 10);
}

}  // namespace
}  // namespace spacetd::test
