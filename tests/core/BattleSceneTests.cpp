// The battle scene played headless by an input script: dragging the cursor onto a target and
// holding fire turns the selected turret within its limits, and its shots fly, hit and kill,
// all counted in the economy.
#include <sstream>

#include "CombatFixture.h"
#include "core/TargetDummy.h"
#include "core/UpgradeTurret.h"
#include "host/ScriptRunner.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/Resources.h"
#include "platform/ui/UIPath.h"
#include "rounds/HeatSlider.h"
#include "platform/ui/UITest.h"
#include "scenes/BattleScene.h"
#include "scenes/SceneTable.h"

namespace spacetd::test {
namespace {

class FrameContext : public ScriptContext {
 public:
  void RunFrames(int count) override {
    for (int i = 0; i < count; ++i) engine::World::Frame(1.0 / 60.0);
  }
  void RunSeconds(double seconds) override { RunFrames(static_cast<int>(seconds * 60 + 0.5)); }
  std::ostream& Out() override { return out; }
  std::ostringstream out;
};

class BattleSceneTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    RegisterScenes();
    RegisterCoreScriptCommands();
    ASSERT_TRUE(engine::SceneManager::LoadScene(kBattleSceneIndex));
    context.RunFrames(2);
  }
  void TearDown() override {
    engine::Resources::SetRoot("");
    CombatTest::TearDown();
  }
  void Run(const std::string& script) {
    ScriptRunner runner;
    std::string error;
    ASSERT_TRUE(runner.LoadText(script, "battle.txt", error)) << error;
    ASSERT_TRUE(runner.Run(context, error)) << error;
  }
  static ZTurretSystem* Tracking() { return PlayerController::currentTurret->TurretSystem(); }
  FrameContext context;
};

TEST_F(BattleSceneTest, TheSceneStartsWithTheStartTurretSelectedInSlotOne) {
  EXPECT_EQ(PlayerController::currentIndex, 1);
  ASSERT_TRUE(PlayerController::currentTurret);
  EXPECT_EQ(PlayerController::currentTurret->gameObject()->name, "Twin Blaster");
  EXPECT_EQ(PlayerController::turretArray[0]->gameObject()->name, "Scattergun");
  EXPECT_EQ(PlayerController::turretArray[2]->gameObject()->name, "Ripper");
  EXPECT_EQ(PlayerController::AmmoShots, 0);
}

// A slow target above the turret, so the test aims as a player would at something that stays
// in view.
engine::GameObject* PlaceDummy() {
  engine::GameObject* object = engine::GameObject::Create("Dummy1");
  object->SetTag(TargetDummy::kTag);
  object->SetLayer(TargetDummy::kLayer);
  object->transform().SetPosition({0, 4.5f, 45});
  object->AddComponent<engine::SphereCollider>()->SetRadius(1.5f);
  object->AddComponent<engine::Rigidbody>();
  auto* dummy = object->AddComponent<TargetDummy>();
  dummy->maxHealth = 100;
  dummy->destroyOnDeath = false;
  dummy->speed = 3;
  dummy->range = 6;
  return object;
}

TEST_F(BattleSceneTest, AimingAtATargetAndHoldingFireKillsItAndTheEconomyCountsIt) {
  engine::GameObject* dummy = PlaceDummy();
  context.RunFrames(1);
  Run("track Dummy1 0.8\n");
  // The dummy flies above the turret: the barrel is raised toward it, within its limit.
  float pitch = ZTurretSystem::WrapAngle(Tracking()->dummyBarrelModel->localEulerAngles().x);
  EXPECT_LT(pitch, -2);
  EXPECT_GE(pitch, -Tracking()->maxRotAngleX - 1e-3f);
  Run("fire on\ntrack Dummy1 4\nfire off\n");
  EXPECT_GE(PlayerController::ShipsDestroyed, 1);
  EXPECT_GE(PlayerController::AmmoHits, 8);  // 100 health at 12 a hit
  EXPECT_GT(PlayerController::AmmoShots, PlayerController::AmmoHits);
  EXPECT_NEAR(PlayerController::Accuracy(),
              static_cast<float>(PlayerController::AmmoHits) / static_cast<float>(PlayerController::AmmoShots), 1e-6);
  EXPECT_GE(PlayerController::Scores, dummy->GetComponent<TargetDummy>()->killScore);
  EXPECT_GE(PlayerController::RoundCredits, dummy->GetComponent<TargetDummy>()->bounty);
}

// Try again and a loaded save build the battle while the old one still runs: the new scene's
// own cursor manager must get the cursor templates.
TEST_F(BattleSceneTest, ABattleLoadedOverARunningBattleStillMarksItsEnemies) {
  ASSERT_TRUE(engine::SceneManager::LoadScene(kBattleSceneIndex));
  context.RunFrames(2);
  Run("crosser Marked 0 12 60 0 0 0\nframes 3\n");
  const engine::GameObject* frame = engine::UIPath::Find("Hud/Target Cursors/Target Cursor");
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(engine::UIPath::Find("Hud/Lead Markers/Lead Marker"), nullptr);
}

TEST_F(BattleSceneTest, TheTurretStopsAtItsPitchLimitWhenAimedStraightUp) {
  SmartCamera::Instance()->PlaceCursor({960, 1000});
  context.RunSeconds(4);
  float pitch = ZTurretSystem::WrapAngle(Tracking()->dummyBarrelModel->localEulerAngles().x);
  EXPECT_NEAR(pitch, -Tracking()->maxRotAngleX, 0.01f);
}

TEST_F(BattleSceneTest, AFingerOnTheFireButtonFiresWithoutMovingTheCursor) {
  engine::Vector3 before = SmartCamera::Instance()->cursorPosition();
  Run("fire on\nwait 1\nfire off\n");
  EXPECT_GT(PlayerController::AmmoShots, 0);
  EXPECT_GT(engine::UIPath::Find<HeatSlider>("Hud/Controls/Heat")->shownValue(), 0);  // the selected gun's heat reaches the HUD's bar
  EXPECT_FALSE(PlayerController::IsShooting);
  EXPECT_FALSE(SmartCamera::Instance()->fingering());
  EXPECT_EQ(SmartCamera::Instance()->cursorPosition(), before);
}

TEST_F(BattleSceneTest, TheNextTurretButtonSelectsTheNextSlot) {
  Run("switch\n");
  EXPECT_EQ(PlayerController::currentIndex, 2);
  EXPECT_EQ(PlayerController::currentTurret->gameObject()->name, "Ripper");
  Run("switch\nswitch\n");
  EXPECT_EQ(PlayerController::currentIndex, 1);
}

TEST_F(BattleSceneTest, SteeringWithAFingerMovesTheCursorByTheDrag) {
  engine::Vector3 before = SmartCamera::Instance()->cursorPosition();
  Run("steer 100 -50\n");
  EXPECT_EQ(SmartCamera::Instance()->cursorPosition(), before + engine::Vector3(100, -50, 0));
  EXPECT_FALSE(SmartCamera::Instance()->fingering());
}

TEST_F(BattleSceneTest, TheEconomyCommandPrintsTheCounters) {
  Run("economy\n");
  EXPECT_EQ(context.out.str(),
            "economy: credits 0, crystals 0, score 0, round credits 0, shots 0, hits 0, kills 0, accuracy 0.00, laser hits 0.00\n");
}

}  // namespace
}  // namespace spacetd::test
