// The battle HUD's fire button, pressed through the event system.
#include <gtest/gtest.h>

#include "rounds/PlayerController.h"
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

class BattleHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NewRun();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    RegisterScenes();
    ASSERT_TRUE(engine::SceneManager::LoadScene(kBattleSceneIndex));
    Frames(2);
    PlayerController::AmmoShots = 0;
  }
  void TearDown() override {
    NewRun();
    engine::Resources::SetRoot("");
  }
  static void NewRun() {
    engine::World::Reset();
    engine::SceneManager::Reset();
    engine::Prefabs::ForgetBuilt();
    engine::Input::Reset();
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
    engine::Application::deviceUniqueIdentifier = "0123456789abcdef0123456789abcdef";
    SaveSystem::loadState = nullptr;
    PlayerController::IsShooting = false;
  }
  static void Frames(int count) {
    for (int i = 0; i < count; ++i) engine::World::Frame(1.0 / 60.0);
  }
  static void Press(bool down) {
    engine::Vector2 centre = *engine::UITest::ScreenCenter("Hud/Fire");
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
  int shots = PlayerController::AmmoShots;
  EXPECT_GT(shots, 3);
  Press(false);
  Frames(60);
  EXPECT_FALSE(PlayerController::IsShooting);
  EXPECT_EQ(PlayerController::AmmoShots, shots);
}

TEST_F(BattleHudTest, ADisabledFireButtonStopsFireInsteadOfStartingIt) {
  engine::GameObject::Find("Hud/Fire")->GetComponent<engine::Button>()->SetInteractable(false);
  Press(true);
  Frames(30);
  EXPECT_FALSE(PlayerController::IsShooting);
  EXPECT_EQ(PlayerController::AmmoShots, 0);
}

TEST_F(BattleHudTest, AFingerThatBeganOnAButtonNeverSteersTheCursor) {
  engine::Vector3 before = SmartCamera::Instance()->cursorPosition();
  engine::Vector2 centre = *engine::UITest::ScreenCenter("Hud/Fire");
  engine::InputInjector::PointerDown(1, centre);
  Frames(1);
  engine::InputInjector::PointerMove(1, centre + engine::Vector2(-300, 200));
  Frames(1);
  EXPECT_FALSE(SmartCamera::Instance()->fingering());
  EXPECT_EQ(SmartCamera::Instance()->cursorPosition(), before);
  engine::InputInjector::PointerUp(1, centre);
  Frames(1);
}

}  // namespace
}  // namespace spacetd::test
