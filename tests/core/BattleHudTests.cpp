// The battle HUD's fire button, pressed through the event system.
#include <gtest/gtest.h>

#include "rounds/PlayerController.h"
#include "core/PlayerSettings.h"
#include "core/SmartCamera.h"
#include "frontend/SaveSystem.h"
#include "platform/engine/Application.h"
#include "platform/engine/Prefabs.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputInjector.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/UITest.h"
#include "scenes/SceneTable.h"

namespace spacetd::test {
namespace {

// Loads the real battle scene for each test and drives it one simulated frame at a time, so input
// travels the whole way from injected pointer, mouse or key events to the shared PlayerController
// and SmartCamera state that the tests read. Injected input is examined only after at least one
// frame has run. NewRun clears process-wide state both before and after a test, because statics
// would otherwise carry a held button or a shot count from one test to the next.
class BattleHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NewRun();
    // The asset root and the scene table have to be in place before the scene is loaded by its
    // index.
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    RegisterScenes();
    // A fatal failure here ends SetUp, and GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(engine::SceneManager::LoadScene(kBattleSceneIndex));
    Frames(2);
    // Cleared after the two settling frames, so each test counts its shots from zero.
    PlayerController::AmmoShots = 0;
  }
  void TearDown() override {
    NewRun();
    engine::Resources::SetRoot("");
  }
  // The screen size belongs to this reset because tests use literal pixel positions, and the
  // expected cursor border follows from the width of 1920.
  static void NewRun() {
    engine::World::Reset();
    engine::SceneManager::Reset();
    engine::Prefabs::ForgetBuilt();
    engine::Input::Reset();
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
    engine::Application::deviceUniqueIdentifier = "0123456789abcdef0123456789abcdef";
    SaveSystem::loadState = nullptr;
    // A static flag, set back by hand so that a test ending in mid-fire cannot leave it on.
    PlayerController::IsShooting = false;
  }
  static void Frames(int count) {
    for (int i = 0; i < count; ++i) engine::World::Frame(1.0 / 60.0);
  }
  // Pointer 1 plays the finger, and the closing frame lets the scene handle the event before the
  // caller checks anything.
  static void Press(bool down) {
    engine::Vector2 centre = *engine::UITest::ScreenCenter("Hud/Controls/Fire");
    if (down)
      engine::InputInjector::PointerDown(1, centre);
    else
      engine::InputInjector::PointerUp(1, centre);
    Frames(1);
  }
};

TEST_F(BattleHudTest, HoldingTheFireButtonFiresUntilItIsReleased) {
  Press(true);
  Frames(60);
  EXPECT_TRUE(PlayerController::IsShooting);
  // Read before the release, so the final comparison also requires that the frame handling the
  // release fires nothing.
  int shots = PlayerController::AmmoShots;
  EXPECT_GT(shots, 3);
  Press(false);
  Frames(60);
  EXPECT_FALSE(PlayerController::IsShooting);
  EXPECT_EQ(PlayerController::AmmoShots, shots);
}

TEST_F(BattleHudTest, ADisabledFireButtonStopsFireInsteadOfStartingIt) {
  // Disabled before the press, so this covers a press that never starts fire; the Space test
  // covers disabling during fire.
  engine::GameObject::Find("Hud/Controls/Fire")->GetComponent<engine::Button>()->SetInteractable(false);
  Press(true);
  Frames(30);
  EXPECT_FALSE(PlayerController::IsShooting);
  EXPECT_EQ(PlayerController::AmmoShots, 0);
}

TEST_F(BattleHudTest, AFingerThatBeganOnAButtonNeverSteersTheCursor) {
  engine::Vector3 before = SmartCamera::Instance()->cursorPosition();
  engine::Vector2 centre = *engine::UITest::ScreenCenter("Hud/Controls/Fire");
  engine::InputInjector::PointerDown(1, centre);
  Frames(1);
  // The finger slides 300 pixels left and 200 up while still down, a move that would drag the
  // cursor had the press begun on the play area.
  engine::InputInjector::PointerMove(1, centre + engine::Vector2(-300, 200));
  Frames(1);
  EXPECT_FALSE(SmartCamera::Instance()->fingering());
  EXPECT_EQ(SmartCamera::Instance()->cursorPosition(), before);
  engine::InputInjector::PointerUp(1, centre);
  Frames(1);
}

// [SECTION] Desktop controls: the mouse aims by moving, its left button and Space fire

void MouseTo(engine::Vector2 at) {
  engine::InputInjector::MouseMove(at);
  engine::World::Frame(1.0 / 60.0);
}

// The button acts wherever the last MouseTo left the pointer, so callers position the mouse first.
void MouseButton(bool down) {
  if (down)
    engine::InputInjector::MouseDown(0);
  else
    engine::InputInjector::MouseUp(0);
  engine::World::Frame(1.0 / 60.0);
}

TEST_F(BattleHudTest, AMovingMouseCarriesTheAimCursorOverThePlayAreaButNotOverButtons) {
  // Below the story message, which is open at the start.
  MouseTo({1400, 450});
  EXPECT_EQ(SmartCamera::Instance()->cursorPosition(), engine::Vector3(1400, 450, 0));
  MouseTo(*engine::UITest::ScreenCenter("Hud/Controls/Fire"));  // reaching for a button leaves the aim
  EXPECT_EQ(SmartCamera::Instance()->cursorPosition(), engine::Vector3(1400, 450, 0));
  // Past the cursor's borders (a tenth of the screen in) it stops one pixel inside them.
  MouseTo({1900, 600});
  // A tenth of 1920 is 192, which puts the right border at 1728 and the cursor at 1727; the height
  // of 600 lies well within its borders and passes unchanged.
  EXPECT_EQ(SmartCamera::Instance()->cursorPosition(), engine::Vector3(1727, 600, 0));
}

TEST_F(BattleHudTest, HoldingTheLeftButtonOnThePlayAreaFiresUntilItIsLetGo) {
  MouseTo({900, 500});
  MouseButton(true);
  // No frame runs between this move and the loop below, whose first frame picks it up with the
  // button already held.
  engine::InputInjector::MouseMove({1000, 450});  // a held button still aims by moving
  Frames(60);
  EXPECT_TRUE(PlayerController::IsShooting);
  EXPECT_EQ(SmartCamera::Instance()->cursorPosition(), engine::Vector3(1000, 450, 0));
  EXPECT_FALSE(SmartCamera::Instance()->fingering());
  EXPECT_GT(PlayerController::AmmoShots, 3);
  MouseButton(false);  // the fixed steps of the frame that lets go may still fire once
  int shots = PlayerController::AmmoShots;
  Frames(60);
  EXPECT_FALSE(PlayerController::IsShooting);
  EXPECT_EQ(PlayerController::AmmoShots, shots);
}

TEST_F(BattleHudTest, ALeftButtonPressThatStartsOnAButtonIsItsClickNotAShot) {
  MouseTo(*engine::UITest::ScreenCenter("Hud/Controls/Switch"));
  MouseButton(true);
  // Where the press began decides, not where the pointer is now, so the held button must stay
  // silent even over the play area.
  MouseTo({900, 500});  // dragged off the button onto the play area, still held
  Frames(30);
  EXPECT_FALSE(PlayerController::IsShooting);
  MouseButton(false);
  Frames(1);
}

TEST_F(BattleHudTest, SpaceFiresWhileHeldAndNotWhileTheFireButtonIsDisabled) {
  engine::InputInjector::KeyDown(engine::EKeyCode::Space);
  Frames(30);
  EXPECT_TRUE(PlayerController::IsShooting);
  engine::GameObject::Find("Hud/Controls/Fire")->GetComponent<engine::Button>()->SetInteractable(false);
  Frames(1);
  EXPECT_FALSE(PlayerController::IsShooting);
  // Space is still down here, so an unchanged count shows that the disabled button blocks the key
  // as well.
  int shots = PlayerController::AmmoShots;
  Frames(30);
  EXPECT_EQ(PlayerController::AmmoShots, shots);
  engine::InputInjector::KeyUp(engine::EKeyCode::Space);
  Frames(1);
}

TEST_F(BattleHudTest, AFingerStillDragsTheCursorAfterTheMouseWasUsed) {
  PlayerSettings::Sensitivity = 1;
  MouseTo({900, 500});
  engine::Vector3 before = SmartCamera::Instance()->cursorPosition();
  engine::InputInjector::PointerDown(2, {500, 500});
  Frames(1);
  // From (500, 500) to (540, 480) is a drag of (40, -20), which should take the cursor from (900,
  // 500) to (940, 480) rather than to the finger.
  engine::InputInjector::PointerMove(2, {540, 480});
  Frames(1);
  EXPECT_TRUE(SmartCamera::Instance()->fingering());
  // The drag moves the cursor by its own length (sensitivity 1), wherever the finger is.
  EXPECT_EQ(SmartCamera::Instance()->cursorPosition(), before + engine::Vector3(40, -20, 0));
  EXPECT_FALSE(PlayerController::IsShooting);
  engine::InputInjector::PointerUp(2, {540, 480});
  Frames(1);
}

}  // namespace
}  // namespace spacetd::test
