// Saving a running battle: the snapshot the scene hub gives, through the file, into the next run.
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "rounds/PlayerController.h"
#include "core/UpgradeTurret.h"
#include "rounds/DynamicSpawner.h"
#include "rounds/RoundStat.h"
#include "rounds/WaveSpawner.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "scenes/SceneTable.h"

namespace spacetd::test {
namespace {

// Plays a battle, saves it, and compares the save with the game both on disk and after a second
// start. The fixture clears the static game state around each test and registers the scenes again.
// LoadBattle then brings up a controller whose turret slots the tests alter. One test carries a
// filled game through the file and back into a fresh battle. The other saves a nearly bare game to
// pin down which parts of the save stay empty.
constexpr int kBattleScene = 1;

class SaveSnapshotTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    ResetGame();
    RegisterScenes();
  }
  void TearDown() override {
    ResetGame();
    FrontendTest::TearDown();
  }

  // Runs in SetUp and in TearDown because these are static members: a nickname, level or turret
  // array left by one test would otherwise show up in the next.
  static void ResetGame() {
    engine::SceneManager::Reset();
    PlayerController::turretArray = {};
    PlayerController::inventory.reset();
    PlayerController::campaignStates.reset();
    PlayerController::NickName = PlayerController::DefaultNickName;
    PlayerController::firstVersion.clear();
    DynamicSpawner::selectedProfile = nullptr;
    WaveSpawner::levelIndex = WaveSpawner::roundIndex = WaveSpawner::maxLevelIndex = WaveSpawner::maxRoundIndex = 0;
  }

  static void LoadBattle() {
    // ASSERT leaves only LoadBattle, not the test that called it. A failed load is reported here,
    // but the caller carries on with its next line.
    ASSERT_TRUE(engine::SceneManager::LoadScene(kBattleScene)) << engine::SceneManager::lastError();
    engine::World::StepFixed();
    ASSERT_TRUE(PlayerController::instance());
  }

  // Gives a null pointer for an empty slot, so tests check it before use. The index must not be
  // negative, as the cast would turn it into a huge position.
  static UpgradeTurret* Slot(int index) { return PlayerController::turretArray[static_cast<size_t>(index)].Get(); }
};

TEST_F(SaveSnapshotTest, AnAutosaveHoldsTheRunningGameAndLoadsBackIntoTheNextRun) {
  LoadBattle();
  ASSERT_TRUE(Slot(0) && Slot(1) && Slot(2));
  engine::Application::version = "2.5";
  PlayerController::NickName = "Пилот";
  PlayerController::firstVersion = "2.1";
  PlayerController::Credits = 1234;
  PlayerController::Crystals = 56;
  PlayerController::Scores = 7890;
  WaveSpawner::levelIndex = 1;
  WaveSpawner::roundIndex = 3;
  WaveSpawner::maxLevelIndex = 1;
  WaveSpawner::maxRoundIndex = 4;
  // Level 1 is read back below from campaignStates[0], while round 2 is asked for as 2: the level
  // shifts to a zero-based index and the round does not.
  PlayerController::UpdateRoundScores(1, 2, RoundStat(12, 0.5f, 42, 500));
  PlayerController::notifier->AddTag("turret_Ripper");
  Slot(2)->damage.level = 3;
  Slot(2)->fireRate.level = 2;
  PlayerController::instance()->SelectTurret(2);
  // Comes after the turret levels were raised, since the saved inventory is expected to show
  // damage level 3 for the third slot.
  PlayerController::instance()->InitInventory();

  ASSERT_TRUE(SaveSystem::AutoSave(SaveSystem::kBeforeStart, false));
  // Later changes to the game do not reach the save taken before them.
  PlayerController::UpdateRoundScores(1, 2, RoundStat(20, 1, 30, 900));
  PlayerController::notifier->AddTag("skin_Gold");

  PlayerStateList disk = PlayerStateList::LoadFromFile(SaveSystem::FilePath());
  ASSERT_EQ(disk.stateList.size(), 1u);
  const PlayerState& save = *disk.stateList[0];
  EXPECT_EQ(save.name, "Before start");
  EXPECT_TRUE(save.autoSave);
  EXPECT_EQ(save.nickName, "Пилот");
  EXPECT_EQ(save.credits, 1234);
  EXPECT_EQ(save.crystals, 56);
  EXPECT_EQ(save.scores, 7890);
  EXPECT_EQ(save.level, 1);
  EXPECT_EQ(save.round, 3);
  EXPECT_EQ(save.maxRound, 4);
  EXPECT_EQ(save.turretIndex, 2);
  EXPECT_EQ(save.firstVersion, "2.1");
  EXPECT_EQ(save.currentVersion, "2.5");
  // The time of saving changes from run to run, so only the length is compared: 19 characters for
  // a full date and time.
  EXPECT_EQ(save.dateTime->size(), std::string("2024-01-01 00:00:00").size());
  EXPECT_FALSE(save.dynSpawner);
  ASSERT_TRUE(save.listTurrets && save.listTurrets->size() == 3u);
  for (int i = 0; i < 3; ++i) {
    const TurretState& turret = *(*save.listTurrets)[static_cast<size_t>(i)];
    EXPECT_TRUE(turret.isEnabled);
    EXPECT_EQ(turret.turretName, Slot(i)->gameObject()->name);
  }
  EXPECT_EQ((*save.listTurrets)[2]->lvlDamage, 3);
  EXPECT_EQ((*save.listTurrets)[2]->lvlFireRate, 2);
  ASSERT_TRUE(save.inventory && save.inventory->size() == 3u);
  // Slot ids count from 1, so the entry at index 2 carries id 3.
  EXPECT_EQ((*save.inventory)[2]->slotId, 3);
  EXPECT_EQ((*save.inventory)[2]->lvlDamage, 3);
  ASSERT_TRUE(save.campaignStates);
  // 500 comes from the result recorded before the save. A save sharing the live campaign data
  // would show the 900 added afterwards.
  EXPECT_EQ((*save.campaignStates)[0]->GetRoundScores(2)->scores, 500);
  EXPECT_TRUE(save.notifier->HasTag("turret_Ripper"));
  EXPECT_FALSE(save.notifier->HasTag("skin_Gold"));

  // A new run loads it from the file through the load menu's hand-over.
  NewRun();
  ResetGame();
  RegisterScenes();
  SaveSystem::Init();
  // Must be set before the battle loads, because the starting battle takes its credits, turrets
  // and round from this state.
  SaveSystem::loadState = SaveSystem::listSaves.stateList[0];
  LoadBattle();
  EXPECT_EQ(PlayerController::NickName, "Пилот");
  EXPECT_EQ(PlayerController::Credits, 1234);
  EXPECT_EQ(PlayerController::currentIndex, 2);
  EXPECT_EQ(Slot(2)->damage.level, 3);
  EXPECT_EQ(WaveSpawner::levelIndex, 1);
  EXPECT_EQ(WaveSpawner::roundIndex, 3);
  EXPECT_EQ(SaveSystem::lastState, SaveSystem::loadState);
}

TEST_F(SaveSnapshotTest, AnEmptySlotIsSavedDisabledAndAGameWithoutInventorySavesNone) {
  LoadBattle();
  PlayerController::instance()->UnmountTurret(0);
  ASSERT_TRUE(SaveSystem::PlayerSave("Mine"));

  const PlayerState& save = *SaveSystem::lastState;
  EXPECT_FALSE(save.autoSave);
  EXPECT_FALSE((*save.listTurrets)[0]->isEnabled);
  EXPECT_FALSE((*save.listTurrets)[0]->turretName);
  EXPECT_TRUE((*save.listTurrets)[1]->isEnabled);
  // Nothing in this test built an inventory or recorded a round, and ResetGame had dropped both,
  // so the save holds null rather than empty lists.
  EXPECT_FALSE(save.inventory);
  EXPECT_FALSE(save.campaignStates);
  EXPECT_EQ(PlayerStateList::LoadFromFile(SaveSystem::FilePath()).stateList.size(), 1u);
}

}  // namespace
}  // namespace spacetd::test
