// Save files exchanged with .NET itself: Mono's BinaryFormatter writes save lists that the game
// must read field for field, and reads back what the game writes. The C# side is mono/SaveTool.cs,
// compiled with mcs once per test process.
#include <gtest/gtest.h>

#include <filesystem>

#include "FrontendFixture.h"
#include "SaveSamples.h"
#include "rounds/PlayerController.h"
#include "core/SkinsManager.h"
#include "core/TurretLibrary.h"
#include "core/TurretSkin.h"
#include "core/UpgradeTurret.h"
#include "core/Notifier.h"
#include "core/PlayerState.h"
#include "frontend/PlayerStateList.h"
#include "platform/engine/World.h"
#include "platform/storage/ProtectedPrefs.h"
#include "platform/storage/Resources.h"
#include "rounds/DynamicSpawner.h"
#include "rounds/LevelLibrary.h"
#include "rounds/ScriptableTask.h"
#include "rounds/WaveSpawner.h"
#include "support/MonoTool.h"

namespace spacetd::test {
namespace {

// Named after the game's library, so BinaryFormatter finds the classes under the library name
// the game writes.
const MonoTool& MonoSaveTool() {
  static const std::string sources = std::string(SPACETD_SOURCE_DIR) + "/tests/frontend/mono/";
  static const MonoTool tool({sources + "SaveClasses.cs", sources + "SaveTool.cs",
                              std::string(SPACETD_SOURCE_DIR) + "/tests/support/mono/ToolDriver.cs"},
                             "SpaceTD");
  return tool;
}

class SaveInteropTest : public FrontendTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    if (!MonoSaveTool().Problem().empty()) GTEST_FAIL() << MonoSaveTool().Problem();
  }

  // The sample as the C# side holds it, printed by C#.
  std::string DotNetText() const {
    CommandResult printed = MonoSaveTool().Call(std::string("print ") + GetParam());
    EXPECT_EQ(printed.exitCode, 0) << printed.output;
    return printed.output;
  }
};

TEST_P(SaveInteropTest, WeReadEveryFieldDotNetWrote) {
  std::string path = File("saves.bin");
  CommandResult written = MonoSaveTool().Call(std::string("write ") + GetParam() + " " + ShellQuoted(path));
  ASSERT_EQ(written.exitCode, 0) << written.output;

  PlayerStateList read = PlayerStateList::LoadFromFile(path);
  ASSERT_FALSE(Exists("saves.bin.bad")) << "the file .NET wrote was not readable";
  std::string expected = DotNetText();
  EXPECT_EQ(SavePrinter::Print(read), expected);
  // The C++ samples are the C# ones, so the next test compares like with like.
  EXPECT_EQ(SavePrinter::Print(SampleList(GetParam())), expected);
}

TEST_P(SaveInteropTest, DotNetReadsEveryFieldWeWrote) {
  std::string path = File("saves.bin");
  ASSERT_TRUE(SampleList(GetParam()).SaveToFile(path));

  CommandResult read = MonoSaveTool().Call("read " + ShellQuoted(path));
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(read.output, DotNetText());
}

INSTANTIATE_TEST_SUITE_P(Lists, SaveInteropTest, ::testing::Values("full", "single", "empty"));

// A save taken from a running game: the mounted catalogue turrets with their levels, skins and
// colours, and the inventory. .NET reads it field for field, and the game loads it back into
// turrets that wear the same.
class LiveSaveInteropTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    if (!MonoSaveTool().Problem().empty()) GTEST_FAIL() << MonoSaveTool().Problem();
    engine::ProtectedPrefs::Reset();
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    engine::ProtectedPrefs::SetInt("completed_Level01", 1);
    engine::ProtectedPrefs::SetInt("completed_Level02", 1);
    DynamicSpawner::selectedProfile = nullptr;
    engine::GameObject::Create("Levels")->AddComponent<LevelLibrary>();
    skins = engine::GameObject::Create("Skins")->AddComponent<SkinsManager>();
    catalogue = engine::GameObject::Create("Catalogue")->AddComponent<TurretLibrary>();
  }
  void TearDown() override {
    PlayerController::turretArray = {};
    PlayerController::inventory.reset();
    PlayerController::notifier = nullptr;
    FrontendTest::TearDown();
    engine::ProtectedPrefs::Reset();
    engine::Resources::SetRoot("");
    engine::Resources::UnloadAll();
  }
  UpgradeTurret* Mount(int slot, const std::string& name) {
    UpgradeTurret* copy = engine::Instantiate(catalogue->GetTurretByName(name)->gameObject())->GetComponent<UpgradeTurret>();
    PlayerController::turretArray[static_cast<size_t>(slot)] = copy;
    return copy;
  }
  SkinsManager* skins = nullptr;
  TurretLibrary* catalogue = nullptr;
};

TEST_F(LiveSaveInteropTest, DotNetReadsTheTurretsSkinsColoursAndInventoryOfARunningGame) {
  WaveSpawner::maxLevelIndex = 2;
  // Colours whose floats both sides print alike.
  const engine::Color paint{0.25f, 0.5f, 0.75f, 1}, glow{0.5f, 1, 0.125f, 1};
  skins->defaultColors.push_back(paint);
  skins->defaultEmission.push_back(glow);
  UpgradeTurret* ripper = Mount(0, "Ripper");
  ripper->damage.level = 4;
  ripper->fireRate.level = 10;
  ripper->ApplySkin(skins->GetSkinByName("Carbon"), true, paint, true);
  ripper->ApplySkinEmission(glow);
  UpgradeTurret* twin = Mount(1, "Twin Blaster");
  twin->accuracy.level = 1;
  twin->ApplySkin(skins->GetSkinByName("Gold"), true);
  PlayerController::inventory = std::vector<TurretStatePtr>{};
  for (int slot : {1, 2}) {
    auto entry = std::make_shared<TurretState>();
    PlayerController::turretArray[static_cast<size_t>(slot - 1)]->SaveDataToState(*entry);
    entry->isEnabled = true;
    entry->slotId = slot;
    PlayerController::inventory->push_back(entry);
  }
  auto spare = std::make_shared<TurretState>();
  catalogue->GetTurretByName("MAC")->SaveMaxToState(*spare);
  spare->isEnabled = true;
  PlayerController::inventory->push_back(spare);
  PlayerController::notifier = std::make_shared<Notifier>();
  PlayerController::notifier->AddTag("skin_Carbon");
  ASSERT_EQ(ripper->GetTurretSkin()->SelectedSkin, skins->GetSkinByName("Carbon"));

  PlayerStateList list;
  std::shared_ptr<PlayerState> state = PlayerState::CurrentState();
  state->name = "Live";
  list.stateList.push_back(state);
  std::string path = File("saves.bin");
  ASSERT_TRUE(list.SaveToFile(path));
  CommandResult read = MonoSaveTool().Call("read " + ShellQuoted(path));
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(read.output, SavePrinter::Print(list));
  EXPECT_NE(read.output.find("Carbon"), std::string::npos) << read.output;
  EXPECT_NE(read.output.find("MAC"), std::string::npos) << read.output;

  // Loaded back into fresh turrets, the record wears the same skin, colour and glow.
  PlayerStateList loaded = PlayerStateList::LoadFromFile(path);
  ASSERT_EQ(loaded.stateList.size(), 1u);
  const auto& slots = *loaded.stateList[0]->listTurrets;
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_FALSE(slots[2]->isEnabled);
  UpgradeTurret* again = Mount(2, *slots[0]->turretName);
  again->LoadDataFromState(*slots[0]);
  EXPECT_EQ(again->damage.level, 4);
  EXPECT_EQ(again->fireRate.level, 10);
  TurretSkin& look = *again->GetTurretSkin();
  EXPECT_EQ(look.SelectedSkin, skins->GetSkinByName("Carbon"));
  EXPECT_TRUE(look.UseColor);
  EXPECT_EQ(look.SkinColor, paint);
  EXPECT_EQ(look.EmissionColor, glow);
  const auto& inventory = *loaded.stateList[0]->inventory;
  ASSERT_EQ(inventory.size(), 3u);
  EXPECT_EQ(inventory[2]->turretName, "MAC");
  EXPECT_EQ(inventory[2]->lvlDamage, 10);
  EXPECT_EQ(inventory[1]->skinName, "Gold");
}

}  // namespace
}  // namespace spacetd::test

namespace spacetd::test {
namespace {

// A running survival game with kill-task progress, saved by the game and read by .NET.
TEST(SaveInteropGame, KillTasksAndSurvivalProgressOfARunningGameReachDotNet) {
  if (!MonoSaveTool().Problem().empty()) GTEST_FAIL() << MonoSaveTool().Problem();
  char pattern[] = "/tmp/spacetd-interop-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  engine::World::Reset();
  DifficultProfile listed;
  listed.name = "Hard";
  DynamicSpawner::profiles = {DifficultProfile{}, listed};
  DynamicSpawner::profiles[0].name = "Easy";
  auto running = std::make_shared<DifficultProfile>(listed);
  running->round = 5;
  running->difficult = 27.5f;
  running->prevRealDps = 41.25f;
  running->spawnPoints = 3.5f;
  running->hpMultiplier = 0.75f;
  DynamicSpawner::SetProfile(running);
  TaskDestroyShip fighters;
  fighters.name = "DestroyFighters";
  fighters.InitParams(30, 1, 100);
  ScriptableDestroyByType byHand;
  byHand.name = "FightersByHand";
  engine::GameObject* holder = engine::GameObject::Create("TaskManager");
  holder->SetActive(false);
  holder->AddComponent<TaskManager>()->listTasks = {&fighters, &byHand};
  holder->SetActive(true);
  fighters.InitParams(30, 1, 100);  // the manager restored "no save" when it woke

  PlayerStateList list;
  list.stateList.push_back(PlayerState::CurrentState());
  const std::string path = folder + "/saves.bin";
  ASSERT_TRUE(list.SaveToFile(path));
  CommandResult read = MonoSaveTool().Call("read " + ShellQuoted(path));
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_NE(read.output.find(".dynSpawner=1 27.5 41.25 5 3.5 0.5 0.5 0 0.75 1 1"), std::string::npos) << read.output;
  EXPECT_NE(read.output.find(".tasks[0]=\"DestroyFighters\" 1 30 100"), std::string::npos) << read.output;
  EXPECT_NE(read.output.find(".tasks[1]=\"FightersByHand\" 0 0 0"), std::string::npos) << read.output;

  // And back: the game reads .NET's copy into the same difficulty and task progress.
  PlayerStateList again = PlayerStateList::LoadFromFile(path);
  ASSERT_EQ(again.stateList.size(), 1u);
  DynamicSpawner::SelectSaved(again.stateList[0]->dynSpawner.get());
  EXPECT_EQ(DynamicSpawner::Profile()->name, "Hard");
  EXPECT_FLOAT_EQ(DynamicSpawner::Profile()->difficult, 27.5f);
  fighters.Initialize(&*again.stateList[0]->tasks);
  EXPECT_EQ(fighters.currentLevel, 1);
  EXPECT_EQ(fighters.currentValue, 30);
  EXPECT_EQ(fighters.MaxValue, 150);

  engine::World::Reset();
  DynamicSpawner::SetProfile(nullptr);
  DynamicSpawner::profiles.clear();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace spacetd::test
