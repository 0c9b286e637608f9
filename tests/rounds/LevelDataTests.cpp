// The level data: the round values a level computes for a round, the wave sizes its setups
// draw, the catalogue's loading (and its refusal of levels that cannot be played), the
// completion mark, and the look and ship setups of the campaign's own levels.
#include <filesystem>
#include <fstream>
#include <set>

#include "RoundsFixture.h"
#include "enemies/EnemyAssets.h"
#include "platform/engine/Log.h"
#include "platform/storage/AssetError.h"
#include "platform/storage/ProtectedPrefs.h"
#include "rounds/LevelWaveData.h"

namespace spacetd::test {
namespace {

// [SECTION] Round values

TEST(LevelRoundValues, TheDefaultsAtRoundFourAndTheLastRoundsBossPoints) {
  // Rounds count from 0. With the defaults the budget is 60 at round 3 and 70 at round 4.
  LevelProfile level;
  level.Init(4);
  EXPECT_FLOAT_EQ(level.RoundPoints(), 70);
  EXPECT_FLOAT_EQ(level.WavePoints(), 13);
  EXPECT_EQ(level.MaxActiveShips(), 9);
  EXPECT_EQ(level.MinActiveShips(), 3);
  EXPECT_FLOAT_EQ(level.GoldMultiplier(), 1);
  EXPECT_FLOAT_EQ(level.ScoreMultiplier(), 1);

  // The last round pays for its bosses out of the budget, which may go below zero.
  level.maxRounds = 5;
  level.bossPoints = 100;
  // With five rounds, index 4 is the last, so the boss cost applies: 70 - 100 = -30. Going back to
  // round 3 gives the full 60, so Init must work from the round number and not build on the
  // previous call.
  level.Init(4);
  EXPECT_FLOAT_EQ(level.RoundPoints(), -30);
  level.Init(3);
  EXPECT_FLOAT_EQ(level.RoundPoints(), 60);
}

TEST(LevelRoundValues, LimitsHoldTheGoldMultiplierAndTheLiveShipCounts) {
  LevelProfile level;
  level.goldMultiplier = 0.9f;
  level.limitGoldMultiplier = 0.5f;
  level.scoreInitial = 2;
  level.scoreMultiplier = 1.1f;
  level.shipLevel = 1;
  level.incShipLevel = 0.4f;
  // The ship level is 1 + 0.4 x round, rounded down: 3.8 gives 3 at round 7, 4.2 gives 4 at round
  // 8. Below their limits the live-ship counts are 5 + round and 1 + round / 2 in whole numbers,
  // so round 7 gives 12 and 4.
  struct Row {
    int round;
    float gold;
    int shipLevel, maxShips, minShips;
    float score;
  };
  // 0.9^6 = 0.531 is still above the floor; from round 7 on it holds at 0.5. The live-ship
  // counts stop at their limits, 15 and 5. The score multiplier grows without a limit:
  // 2 x 1.1^6 = 3.543, 2 x 1.1^30 = 34.899.
  for (const Row& row : {Row{0, 1, 1, 5, 1, 2.0f}, Row{6, 0.531441f, 3, 11, 4, 3.543122f}, Row{7, 0.5f, 3, 12, 4, 3.897434f},
                         Row{8, 0.5f, 4, 13, 5, 4.287178f}, Row{30, 0.5f, 13, 15, 5, 34.898805f}}) {
    level.Init(row.round);
    EXPECT_NEAR(level.GoldMultiplier(), row.gold, 1e-5) << "round " << row.round;
    EXPECT_EQ(level.ShipLevel(), row.shipLevel) << "round " << row.round;
    EXPECT_EQ(level.MaxActiveShips(), row.maxShips) << "round " << row.round;
    EXPECT_EQ(level.MinActiveShips(), row.minShips) << "round " << row.round;
    EXPECT_NEAR(level.ScoreMultiplier(), row.score, row.score * 1e-5f) << "round " << row.round;
  }
  level.useLimitActiveShips = false;
  // Without the limits the counts run on: 5 + 30 = 35 and 1 + 15 = 16.
  level.Init(30);
  EXPECT_EQ(level.MaxActiveShips(), 35);
  EXPECT_EQ(level.MinActiveShips(), 16);
}

// [SECTION] Wave sizes, drawn from the round's generator

class WaveSizeTest : public RoundsTest {
 protected:
  /// Every size the setup's wave takes over many starts in one round.
  std::set<int> Sizes(float wavePoints, bool countRule, int minShips, bool useLimit = false, int limit = 10) {
    // The level must be complete before UseLevels takes it over. Its round budget of 1000 is far
    // above the wave points used here, so that the wave points decide the size.
    auto level = MakeLevel("Sizes", 5);
    level->wavePoints = wavePoints;
    level->useCountBug = countRule;
    level->roundPoints = 1000;
    level->listShips[0].minShipAmount = minShips;
    level->listShips[0].useLimit = useLimit;
    level->listShips[0].limit = limit;
    std::vector<std::unique_ptr<LevelProfile>> levels;
    levels.push_back(std::move(level));
    UseLevels(std::move(levels));
    // The round has to start first, because the wave is taken from the spawner's wavesData. That
    // one wave is then initialised repeatedly, drawing a new size each time.
    Spawner().StartNewRound();
    LevelWaveData& wave = *Spawner().wavesData.at(0);
    std::set<int> sizes;
    // With at most four sizes expected, 400 draws make it very unlikely to miss one, so the tests
    // can compare exact sets.
    for (int i = 0; i < 400; ++i) {
      wave.Init(0);
      sizes.insert(wave.shipsAmount);
    }
    return sizes;
  }
};

TEST_F(WaveSizeTest, TheCountRuleAddsOneShipSoEmptyRangesStillBringOne) {
  // With the count rule the upper end of the draw is excluded: 9 points and a minimum of 5 draw 5
  // to 8, and the added ship makes that 6 to 9. Without the rule the upper end itself can come up,
  // as 3 points show.
  struct Case {
    float wavePoints;
    bool countRule;
    int minShips;
    std::set<int> sizes;
  };
  const Case cases[] = {
      {0, true, 0, {1}},        // base 0
      {1, true, 0, {1}},        // base 1: [0, 1) + 1
      {3, false, 0, {1, 2, 3}}, // base 3 without the rule: 1 to 3
      {3, true, 0, {2, 3}},     // with it: [1, 3) + 1
      {9, true, 5, {6, 7, 8, 9}},
      {0, false, 0, {1}},       // a draw of 0 still brings one ship
  };
  for (const Case& c : cases) {
    // Sizes replaces the levels and leaves a round started, so each case begins with a new run and
    // setup.
    NewRun();
    SetUp();
    EXPECT_EQ(Sizes(c.wavePoints, c.countRule, c.minShips), c.sizes)
        << "wave points " << c.wavePoints << ", count rule " << c.countRule << ", min " << c.minShips;
  }
}

TEST_F(WaveSizeTest, TheLimitCapsTheSizeBase) {
  // The limit lowers the base from 30 to 4, which without the count rule gives 1 to 4.
  EXPECT_EQ(Sizes(30, false, 0, true, 4), (std::set<int>{1, 2, 3, 4}));
}

// [SECTION] Loading the catalogue

class LevelLoadingTest : public CombatTest {
 protected:
  // Builds an asset root in the test's data folder from links to the game's asset folders and a
  // real Levels folder of its own, so that levels written by a test do not land in the source
  // tree.
  void SetUp() override {
    CombatTest::SetUp();
    root = dataDir() + "/assets";
    std::filesystem::create_directories(root + "/Levels");
    // The game's own content beside levels of the test's making.
    for (const auto& entry : std::filesystem::directory_iterator(SPACETD_SOURCE_DIR "/assets"))
      if (entry.is_directory() && entry.path().filename() != "Levels")
        std::filesystem::create_directory_symlink(entry.path(), root + "/" + entry.path().filename().string());
    // Loaded assets are dropped before the root changes, so that none from the old root is served
    // for the same path.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(root);
  }
  void TearDown() override {
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot("");
    CombatTest::TearDown();
  }
  void Write(const std::string& name, const std::string& json) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // library reads it.
    std::ofstream(root + "/Levels/" + name + ".json") << json;
  }
  std::string root;
};

TEST_F(LevelLoadingTest, LevelsThatCannotBePlayedAreRefusedByNameAndKeepTheirPlaceInNameOrder) {
  // Each bad level fails for its own reason: B has an empty ship list, F has none, C a ship with
  // zero points, D a prefab with no file, and G a ship file that names a missing animator.
  const std::string ships = R"("listShips": [{"prefab": "Ships/Fighter", "shipPoints": 2}])";
  Write("A_First", "{" + ships + ", \"maxRounds\": 2}");
  Write("B_NoShips", R"({"listShips": []})");
  Write("C_FreeShips", R"({"listShips": [{"prefab": "Ships/Fighter"}, {"prefab": "Ships/Frigate", "shipPoints": 0}]})");
  Write("D_Ghost", R"({"listShips": [{"prefab": "Ships/Ghost", "shipPoints": 1}]})");
  Write("E_Last", "{" + ships + "}");
  Write("F_NoSetups", "{}");
  Write("G_BrokenShip", R"({"listShips": [{"prefab": "Broken/Ship"}]})");
  std::filesystem::create_directory(root + "/Broken");
  std::ofstream(root + "/Broken/Ship.json") << R"({"name": "Broken", "animator": "Animators/Nothing"})";
  // Opened before the library exists, to catch refusals logged at any point of its loading.
  engine::LogCapture log;
  auto* library = engine::GameObject::Create("Levels")->AddComponent<LevelLibrary>();
  engine::World::Frame(1.0 / 60.0);
  // Saved level indices never shift: the refused levels hold their places.
  ASSERT_EQ(library->Count(), 7);
  EXPECT_EQ(library->GetLevel(0)->name, "A_First");
  EXPECT_EQ(library->GetLevel(0)->maxRounds, 2);
  EXPECT_FALSE(library->GetLevel(0)->refused);
  EXPECT_EQ(library->GetLevel(4)->name, "E_Last");
  EXPECT_FALSE(library->GetLevel(4)->refused);
  for (int refused : {1, 2, 3, 5, 6}) EXPECT_TRUE(library->GetLevel(refused)->refused) << refused;
  EXPECT_EQ(library->GetLevel(1)->name, "B_NoShips");
  EXPECT_EQ(library->GetLevel(7), nullptr);
  EXPECT_EQ(library->GetLevel(-1), nullptr);
  for (const char* refused : {"Levels/B_NoShips refused", "Levels/C_FreeShips refused", "Levels/D_Ghost refused",
                              "Levels/F_NoSetups refused", "Levels/G_BrokenShip refused"})
    EXPECT_TRUE(log.Contains(refused)) << refused;
  // The log must point at the cause itself: here the second setup, counted from 0, whose
  // shipPoints is 0.
  EXPECT_TRUE(log.Contains("listShips[1].shipPoints"));
  EXPECT_TRUE(log.Contains("Ships/Ghost"));
  EXPECT_TRUE(log.Contains("Broken/Ship"));
}

TEST_F(LevelLoadingTest, ARefusedLevelStartsNoRound) {
  Write("A_Broken", R"({"listShips": []})");
  auto* library = engine::GameObject::Create("Levels")->AddComponent<LevelLibrary>();
  auto* spawner = engine::GameObject::Create("Spawner")->AddComponent<WaveSpawner>();
  engine::World::Frame(1.0 / 60.0);
  // The refused level still counts, so index 0 is a valid place and StartNewRound has to heed the
  // refusal itself. The log capture opens after loading, so the message checked below comes from
  // that call.
  ASSERT_EQ(library->Count(), 1);
  engine::LogCapture log;
  WaveSpawner::levelIndex = WaveSpawner::roundIndex = 0;
  spawner->StartNewRound();
  EXPECT_TRUE(log.Contains("its rounds cannot start"));
  EXPECT_EQ(WaveSpawner::RoundState, ERoundState::New);
  // The spawner stays on the refused level and does not move on to another.
  EXPECT_EQ(WaveSpawner::levelIndex, 0);
}

TEST_F(LevelLoadingTest, AnEmptyFolderGivesAnEmptyCatalogueAndNoRound) {
  auto* library = engine::GameObject::Create("Levels")->AddComponent<LevelLibrary>();
  auto* spawner = engine::GameObject::Create("Spawner")->AddComponent<WaveSpawner>();
  engine::World::Frame(1.0 / 60.0);
  // With a count of 0 even index 0 lies past the last level, so the start ends with the last-level
  // message and the state stays New.
  EXPECT_EQ(library->Count(), 0);
  engine::LogCapture log;
  spawner->StartNewRound();
  EXPECT_TRUE(log.Contains("Reached last level 0"));
  EXPECT_EQ(WaveSpawner::RoundState, ERoundState::New);
}

TEST_F(LevelLoadingTest, TheCompletionMarkIsKeptInTheProtectedStoreUnderTheAssetName) {
  Write("Level07", R"({"listShips": [{"prefab": "Ships/Fighter"}]})");
  auto* library = engine::GameObject::Create("Levels")->AddComponent<LevelLibrary>();
  engine::World::Frame(1.0 / 60.0);
  LevelProfile* level = library->GetLevel(0);
  ASSERT_NE(level, nullptr);
  EXPECT_FALSE(level->WasCompleted());
  level->SetCompleted();
  // The mark has to survive this Reset between writing and reading. Its key is completed_ plus the
  // level's file name, so renaming the file would lose a player's mark.
  engine::ProtectedPrefs::Reset();
  EXPECT_TRUE(level->WasCompleted());
  EXPECT_EQ(engine::ProtectedPrefs::GetInt("completed_Level07"), 1);
}

// [SECTION] The campaign's levels

TEST(CampaignLevels, AtLeastThreeLevelsWithRisingSetupsABossTextsAndALook) {
  // There is no fixture here, so the test resets the world and sets the asset root itself, and
  // does both again at its end.
  engine::World::Reset();
  engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
  EnemyAssets::Register();
  engine::LogCapture log;
  auto* library = engine::GameObject::Create("Levels")->AddComponent<LevelLibrary>();
  engine::World::Frame(1.0 / 60.0);
  ASSERT_GE(library->Count(), 3);
  EXPECT_FALSE(log.Contains("refused"));
  for (const LevelProfile* level : library->levelList) {
    SCOPED_TRACE(level->name);
    // Starting at -1 lets the first setup begin at round 0. Equal minimums may follow each other
    // but a smaller one may not, so the first setup has the lowest.
    int lastMinimum = -1;
    for (const LevelShipSetup& setup : level->listShips) {
      EXPECT_GT(setup.shipPoints, 0);
      EXPECT_GE(setup.minRoundToSpawn, lastMinimum);
      lastMinimum = setup.minRoundToSpawn;
    }
    EXPECT_EQ(level->listShips.front().minRoundToSpawn, 0);  // every round has a wave to draw
    EXPECT_NE(level->BossTemplate(), nullptr);
    EXPECT_GT(level->warpColor.a, 0);
    for (const TurretLocalization* text : {&level->localization, &level->stationName}) {
      EXPECT_FALSE(text->english.empty());
      EXPECT_FALSE(text->russian.empty());
      EXPECT_FALSE(text->deutch.empty());
      EXPECT_FALSE(text->italian.empty());
    }
    for (const LocalizedTransition* story : {&level->startTransition, &level->finishTransition})
      for (const TransitionText* text : {&story->english, &story->russian, &story->deutch, &story->italian})
        EXPECT_FALSE(text->message.empty());
  }
  // Later levels bring their own sky and station model.
  EXPECT_NE(library->GetLevel(1)->skyboxMaterial, nullptr);
  EXPECT_NE(library->GetLevel(1)->StationTemplate(), nullptr);
  engine::World::Reset();
  engine::Resources::SetRoot("");
}

}  // namespace
}  // namespace spacetd::test
