// Survival: the difficulty formulas and their adaptation after a round, the wave sizes and the
// weighted draw, and the spawner's endless rounds in the battle scene.
#include <cmath>
#include <limits>
#include <set>

#include "RoundsFixture.h"
#include "core/DynSpawnerData.h"
#include "platform/engine/Log.h"
#include "platform/math/Random.h"
#include "rounds/DynamicSpawner.h"

namespace spacetd::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// [SECTION] The formulas and the adaptation

TEST(DifficultProfileTest, TheDefaultsGiveABudgetOf14AndA52PointHullFor100) {
  DifficultProfile profile;
  EXPECT_FLOAT_EQ(profile.GetPointsValue(), 14);  // 10 + 1 x 1 + 30 x 10 / 100
  EXPECT_FLOAT_EQ(profile.GetEnemyHP(100), 52);   // (0 + 100) x 0.5 + 20 x 10 / 100
  EXPECT_FLOAT_EQ(profile.GetGoldMultiplier(), 0.55f);
  profile.round = 4;
  EXPECT_EQ(profile.GetMaxActiveShips(), 14);  // 10 + 4
  EXPECT_EQ(profile.GetMinActiveShips(), 5);   // 3 + 2
  profile.round = 40;
  EXPECT_EQ(profile.GetMaxActiveShips(), 15);  // the limits
  EXPECT_EQ(profile.GetMinActiveShips(), 5);
}

DifficultProfile WithRows() {
  DifficultProfile profile;
  // Each row marks itself in a term of its own: health rows in hpInc, kill-speed rows in difficult.
  for (float percent : {10.0f, 25.0f, 50.0f, 100.0f}) profile.listHealthInc.push_back({percent, 0, 0, 0, percent, 0, 0});
  for (float percent : {50.0f, 20.0f, 0.0f, -20.0f, -100.0f})
    profile.listDpsInc.push_back({percent, 0, 0, 0, 1000 + percent});
  profile.difficult = 0;
  profile.minIncrementValue = -1e9f;
  return profile;
}

TEST(DifficultProfileTest, TheFirstMatchingRowOfEachTableApplies) {
  struct Case {
    float health, prevDps, dps;
    float healthRow;  // the hpInc the row adds; 0 for none
    float dpsRow;     // the difficult the row adds; 0 for none
  } cases[] = {
      {0.7f, 100, 105, 50, 1000},     // 30 % lost -> the 50 row; +5 % -> the 0 row
      {1.0f, 100, 0, 10, 900},        // nothing lost -> the 10 row; no kills (-100 %) -> the -100 row
      {0.0f, 100, 200, 100, 1050},    // all lost -> the 100 row; +100 % -> the 50 row
      {0.95f, 100, 85, 10, 980},      // 5 % lost -> the 10 row; -15 % -> the -20 row
      {1.0f, 0, 10, 10, 1050},        // a first kill speed after none is an infinite rise: the first row
      {1.0f, 0, 0, 10, 0},            // none after none gives no number and matches no row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "health " << c.health << ", dps " << c.prevDps << " -> " << c.dps);
    DifficultProfile profile = WithRows();
    profile.prevRealDps = c.prevDps;
    profile.UpdateMultipliers(1, c.health, c.dps);
    EXPECT_FLOAT_EQ(profile.hpInc, c.healthRow);
    EXPECT_FLOAT_EQ(profile.difficult, c.dpsRow);
    EXPECT_FLOAT_EQ(profile.prevRealDps, c.dps);
  }
}

TEST(DifficultProfileTest, RoundZeroOnlyRecordsTheKillSpeedAndTheMultipliersKeepTheirFloor) {
  DifficultProfile profile = WithRows();
  profile.UpdateMultipliers(0, 0.0f, 42);
  EXPECT_FLOAT_EQ(profile.hpInc, 0);
  EXPECT_FLOAT_EQ(profile.difficult, 0);
  EXPECT_FLOAT_EQ(profile.prevRealDps, 42);

  DifficultProfile floors;
  floors.ChangeHealthMult({10, -5, -5, -5, -5, -5, -5});
  EXPECT_FLOAT_EQ(floors.hpMultiplier, 0.5f);
  EXPECT_FLOAT_EQ(floors.pointsMultiplier, 0.5f);
  EXPECT_FLOAT_EQ(floors.goldMultiplier, 0.5f);
  EXPECT_FLOAT_EQ(floors.hpInc, 0);
  EXPECT_FLOAT_EQ(floors.pointsBase, 0);
  EXPECT_FLOAT_EQ(floors.shipLevel, 0);
  floors.ChangeDpsMult({0, 0, 0, 0, -50});
  EXPECT_FLOAT_EQ(floors.difficult, 0);
}

TEST(DifficultProfileTest, TheDriftingTermsGoIntoTheSaveAndBackIntoAFreshCopy) {
  DifficultProfile running;
  running.name = "Medium";
  running.difficult = 17;
  running.prevRealDps = 33;
  running.round = 6;
  running.spawnPoints = 4;
  running.goldMultiplier = 0.7f;
  running.goldFactor = 0.6f;
  running.hpInc = 3;
  running.hpMultiplier = 0.9f;
  running.pointsBase = 2;
  running.pointsMultiplier = 1.4f;
  DynSpawnerData data;
  running.SaveTo(data);
  DifficultProfile fresh;
  fresh.LoadFrom(data);
  for (auto field : {&DifficultProfile::difficult, &DifficultProfile::prevRealDps, &DifficultProfile::spawnPoints,
                     &DifficultProfile::goldMultiplier, &DifficultProfile::goldFactor, &DifficultProfile::hpInc,
                     &DifficultProfile::hpMultiplier, &DifficultProfile::pointsBase, &DifficultProfile::pointsMultiplier})
    EXPECT_FLOAT_EQ(fresh.*field, running.*field);
  EXPECT_EQ(fresh.round, 6);
}

// [SECTION] Wave sizes

std::set<int> Sizes(float points, ShipSpawn spawn = {}) {
  std::set<int> seen;
  for (int i = 0; i < 400; ++i) seen.insert(DynWaveData::WaveSize(points, spawn));
  return seen;
}

TEST(SurvivalWaveTest, AWaveBringsFromAThirdOfItsBasePlusOneToOneLessThanItsBase) {
  engine::Random::InitState(7);
  EXPECT_EQ(Sizes(7), (std::set<int>{3, 4, 5, 6}));
  EXPECT_EQ(Sizes(3), (std::set<int>{2}));
  for (float few : {0.0f, 1.0f, 2.0f}) EXPECT_EQ(Sizes(few), (std::set<int>{1})) << few;
  ShipSpawn costly;
  costly.shipPoints = 2;
  EXPECT_EQ(Sizes(7, costly), (std::set<int>{2}));  // base 3
  ShipSpawn limited;
  limited.useLimit = true;
  limited.limit = 3;
  EXPECT_EQ(Sizes(40, limited), (std::set<int>{2}));
  // Points that are no number, or without end, still bring one bounded wave.
  EXPECT_EQ(Sizes(kNaN), (std::set<int>{1}));
  for (int size : Sizes(std::numeric_limits<float>::infinity())) EXPECT_LE(size, 10000);
}

// [SECTION] The spawner in the battle scene

class SurvivalTest : public RoundsTest {
 protected:
  void SetUp() override {
    RoundsTest::SetUp();
    DynamicSpawner::profiles.clear();
  }
  void TearDown() override {
    DynamicSpawner::SetProfile(nullptr);
    DynamicSpawner::profiles.clear();
    RoundsTest::TearDown();
  }
  /// Loads the battle scene again with this difficulty selected.
  void Play(DifficultProfile profile) {
    profile.name = profile.name.empty() ? "Test" : profile.name;
    DynamicSpawner::profiles = {profile};
    DynamicSpawner::SelectDifficulty(0);
    ASSERT_TRUE(engine::SceneManager::LoadScene(kBattleSceneIndex));
    context.RunFrames(2);
  }
  static DifficultProfile Fighters() {
    DifficultProfile profile;
    ShipSpawn fighter;
    fighter.prefab = "Ships/Fighter";
    fighter.minDelay = fighter.maxDelay = 0.2f;
    fighter.addRandomDelay = 0;
    profile.spawnProfile.shipList = {fighter};
    profile.spawnPoints = 4;
    return profile;
  }
  static DynamicSpawner& Survival() { return *DynamicSpawner::Instance(); }
  int LiveSurvivalShips() { return Survival().GetShipsAmount(); }
  void KillSurvivalShips() {
    for (const auto& entry : Survival().ships)
      if (engine::GameObject* object = entry.Get(); object && object->activeSelf())
        object->GetComponent<SpaceShip>()->AddDamage(EOwner::Player, EDamageType::Hit, 1e9f, nullptr);
  }
  /// Runs until `rounds` rounds have closed, killing every ship once a second.
  bool PlayRounds(size_t rounds, double limit = 300) {
    for (int frame = 0; frame < limit * 60; ++frame) {
      if (Survival().history.size() >= rounds) return true;
      if (frame % 60 == 0) KillSurvivalShips();
      context.RunFrames(1);
    }
    return false;
  }
};

TEST_F(SurvivalTest, TheSceneStartsWithTheDifficultysMoneyAndOnlyTheSurvivalStart) {
  DifficultProfile profile = Fighters();
  profile.initCredits = 1234;
  profile.initCrystals = 56;
  Play(profile);
  EXPECT_EQ(PlayerController::Credits, 1234);
  EXPECT_EQ(PlayerController::Crystals, 56);
  EXPECT_TRUE(engine::UIPath::Find("Hud/StartSurvive")->activeInHierarchy());
  for (const char* hidden : {"Hud/Start", "Hud/SelectLevel"}) EXPECT_FALSE(engine::UIPath::Find(hidden, true)->activeInHierarchy()) << hidden;
  // The first listed difficulty goes by the menu's name for it.
  EXPECT_EQ(engine::UIPath::Find<engine::Text>("Hud/Caption")->text, "Survival: Relaxing, Round #1");
  // The running copy has its bounty worked out; the listed difficulty is left as it was.
  EXPECT_FLOAT_EQ(DynamicSpawner::Profile()->BountyMultiplier, 1.1f);  // 2 x 0.55
  EXPECT_FLOAT_EQ(DynamicSpawner::profiles[0].BountyMultiplier, 0);
}

TEST_F(SurvivalTest, RoundsFollowEachOtherWithTheirBudgetsAndTheWavePointsGrowByHalfAPoint) {
  Play(Fighters());
  engine::LogCapture log;
  Tap("Hud/StartSurvive");
  EXPECT_TRUE(log.Contains("SPAWNER: Round 1 started.Total points 14, wave points 4"));
  EXPECT_EQ(DynamicSpawner::RoundState, ERoundState::Started);
  EXPECT_FALSE(engine::UIPath::Find("Hud/StartSurvive", true)->activeInHierarchy());
  ASSERT_TRUE(PlayRounds(3));
  const auto& history = Survival().history;
  EXPECT_FLOAT_EQ(history[0].budget, 14);
  for (size_t i = 0; i < history.size(); ++i) {
    SCOPED_TRACE(i);
    // A started wave is finished even when it passes the budget.
    EXPECT_GE(history[i].spent, history[i].budget);
    EXPECT_FLOAT_EQ(history[i].wavePoints, 4 + 0.5f * static_cast<float>(i));
    EXPECT_EQ(history[i].round, static_cast<int>(i));
    EXPECT_TRUE(std::isfinite(history[i].budget));
  }
  EXPECT_EQ(DynamicSpawner::Profile()->round, 3);
  EXPECT_FLOAT_EQ(DynamicSpawner::Profile()->spawnPoints, 5.5f);
  EXPECT_TRUE(log.Contains("SPAWNER: Round finished."));
  EXPECT_TRUE(log.Contains("Gold multiplier 55%"));
}

TEST_F(SurvivalTest, TheNextRoundStartsAtOnceWhileTheShipsOfTheLastOneLive) {
  DifficultProfile profile = Fighters();
  profile.useLimitActiveShips = false;
  profile.maxActiveShips = 100;
  Play(profile);
  Tap("Hud/StartSurvive");
  for (int frame = 0; frame < 120 * 60 && Survival().history.empty(); ++frame) context.RunFrames(1);
  ASSERT_EQ(Survival().history.size(), 1u);
  EXPECT_GT(LiveSurvivalShips(), 0);  // nobody shot them
  EXPECT_EQ(DynamicSpawner::RoundState, ERoundState::Started);
  EXPECT_LE(Survival().currentPoints, 1);  // the new round has brought its first ship
}

TEST_F(SurvivalTest, ABudgetThatIsNoNumberFallsBackToTheConstantTerm) {
  DifficultProfile profile = Fighters();
  profile.pointsCoef = kNaN;
  Play(profile);
  engine::LogCapture log;
  Tap("Hud/StartSurvive");
  ASSERT_TRUE(PlayRounds(1));
  EXPECT_FLOAT_EQ(Survival().history[0].budget, 10);
  EXPECT_TRUE(log.Contains("not a number"));
}

TEST_F(SurvivalTest, WithoutAnyShipSurvivalStopsInsteadOfSpinningThroughRounds) {
  DifficultProfile profile = Fighters();
  profile.spawnProfile.shipList.clear();
  Play(profile);
  engine::LogCapture log;
  Tap("Hud/StartSurvive");
  context.RunFrames(30);
  EXPECT_TRUE(log.Contains("has no ships"));
  EXPECT_TRUE(Survival().history.empty());
}

TEST_F(SurvivalTest, AShipNotYetDueIsBroughtWhenNoOtherIsAndTheDrawNeverRepeatsAWave) {
  DifficultProfile profile = Fighters();
  profile.spawnProfile.shipList[0].minRoundToSpawn = 5;
  ShipSpawn frigate = profile.spawnProfile.shipList[0];
  frigate.prefab = "Ships/Frigate";
  frigate.chanceToSpawn = 0;  // a weight of 0 is never drawn while another can be
  profile.spawnProfile.shipList.push_back(frigate);
  Play(profile);
  Tap("Hud/StartSurvive");
  ASSERT_EQ(Survival().wavesData.size(), 2u);
  DynWaveData* fighters = Survival().wavesData[0].get();
  DynWaveData* frigates = Survival().wavesData[1].get();
  // Excluding the fighters leaves only the frigates' zero weight: the walk falls back to them.
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(Survival().GetRandomWave(fighters), frigates);
    EXPECT_EQ(Survival().GetRandomWave(frigates), fighters);
  }
}

TEST_F(SurvivalTest, ASurvivalSaveSelectsAFreshCopyOfItsDifficultyWithTheSavedProgress) {
  DifficultProfile easy = Fighters(), hard = Fighters();
  easy.name = "Easy";
  hard.name = "Hard";
  hard.difficult = 30;
  DynamicSpawner::profiles = {easy, hard};
  DynSpawnerData data;
  DifficultProfile progress = hard;
  progress.round = 4;
  progress.hpMultiplier = 1.5f;
  progress.SaveTo(data);
  data.profileIndex = 1;
  DynamicSpawner::SelectSaved(&data);
  ASSERT_NE(DynamicSpawner::Profile(), nullptr);
  EXPECT_EQ(DynamicSpawner::Profile()->name, "Hard");
  EXPECT_EQ(DynamicSpawner::Profile()->round, 4);
  EXPECT_FLOAT_EQ(DynamicSpawner::Profile()->hpMultiplier, 1.5f);
  EXPECT_FLOAT_EQ(DynamicSpawner::profiles[1].hpMultiplier, 0.5f);
  // A difficulty that is no longer listed loads as the first one.
  data.profileIndex = 9;
  DynamicSpawner::SelectSaved(&data);
  EXPECT_EQ(DynamicSpawner::Profile()->name, "Easy");
  DynamicSpawner::SelectSaved(nullptr);
  EXPECT_FALSE(DynamicSpawner::IsSurvival());
}

TEST(SurvivalContent, ThreeDifficultiesInLeaderboardOrderWithShipsAndBothTables) {
  engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
  DynamicSpawner::profiles.clear();
  const auto& listed = DynamicSpawner::ListedProfiles();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].name, "Easy");
  EXPECT_EQ(listed[1].name, "Medium");
  EXPECT_EQ(listed[2].name, "Hard");
  for (const DifficultProfile& profile : listed) {
    SCOPED_TRACE(profile.name);
    EXPECT_FALSE(profile.spawnProfile.shipList.empty());
    EXPECT_GE(profile.listHealthInc.size(), 3u);
    EXPECT_GE(profile.listDpsInc.size(), 3u);
    // Health rows from the smallest percent up, kill-speed rows from the largest down.
    for (size_t i = 1; i < profile.listHealthInc.size(); ++i)
      EXPECT_LT(profile.listHealthInc[i - 1].percent, profile.listHealthInc[i].percent);
    for (size_t i = 1; i < profile.listDpsInc.size(); ++i)
      EXPECT_GT(profile.listDpsInc[i - 1].percent, profile.listDpsInc[i].percent);
  }
  EXPECT_LT(listed[0].difficult, listed[2].difficult);
  EXPECT_TRUE(DynamicSpawner::SelectDifficulty(2));
  EXPECT_EQ(DynamicSpawner::Profile()->name, "Hard");
  EXPECT_FALSE(DynamicSpawner::SelectDifficulty(3));
  EXPECT_FALSE(DynamicSpawner::IsSurvival());
  DynamicSpawner::profiles.clear();
  engine::Resources::SetRoot("");
}

}  // namespace
}  // namespace spacetd::test
