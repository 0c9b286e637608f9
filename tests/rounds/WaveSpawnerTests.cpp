// The campaign's round director: seeded waves that repeat and never repeat a wave twice in a
// row, the live-ship cap, the round's end, bosses, warp portals and the way on to the next round
// and level.
#include <cmath>
#include <map>

#include "RoundsFixture.h"
#include "enemies/EffectsManager.h"
#include "platform/engine/Log.h"
#include "rounds/LevelWaveData.h"
#include "rounds/TransitionWindow.h"

namespace spacetd::test {
namespace {

// Each test drives the real spawner on levels it builds itself and listens to OnWaveStarted for
// the order of waves. The event is static and outlives the fixture, so every subscription made
// here has to be taken back.
class SpawnerTest : public RoundsTest {
 protected:
  void SetUp() override {
    RoundsTest::SetUp();
    CloseStory();
    // Tests that start over call SetUp again: one subscription at a time.
    WaveSpawner::OnWaveStarted.Unsubscribe(waveSubscription_);
    // The callback holds `this`, so TearDown unsubscribes it before the fixture goes away. A
    // second SetUp does not empty `waves`: a test that starts over clears it itself.
    waveSubscription_ = WaveSpawner::OnWaveStarted.Subscribe([this](EOwner type) { waves.push_back(type); });
  }
  void TearDown() override {
    WaveSpawner::OnWaveStarted.Unsubscribe(waveSubscription_);
    RoundsTest::TearDown();
  }
  // Takes over the profiles. A null `second` is left out rather than stored, so the library then
  // holds one level, not a level and an empty slot.
  void Use(std::unique_ptr<LevelProfile> first, std::unique_ptr<LevelProfile> second = nullptr) {
    std::vector<std::unique_ptr<LevelProfile>> levels;
    levels.push_back(std::move(first));
    if (second) levels.push_back(std::move(second));
    UseLevels(std::move(levels));
  }
  LevelProfile& Level(int index) { return *LevelLibrary::GetInstance()->GetLevel(index); }
  void PlaceSpawnBox(engine::Vector3 position, engine::Vector3 scale) {
    engine::Transform& box = *Spawner().spawnBox.Get();
    box.SetPosition(position);
    box.SetLocalScale(scale);
  }
  std::string PlayAndTrace(double seconds);
  std::vector<EOwner> waves;

 private:
  engine::Subscription waveSubscription_ = 0;
};

// [SECTION] Seeded draws

// Where and how every ship of a round comes, noted as it appears; ships are shot down at once so
// the cap never decides anything.
std::string SpawnerTest::PlayAndTrace(double seconds) {
  // Rounding to hundredths of a unit and to milliseconds turns each spawn into whole numbers, so
  // two runs can be compared as plain text.
  std::ostringstream trace;
  // A wave met for the first time starts at 0 here, so its first ship already counts as a change.
  // The test is for inequality, so a counter that drops is noted too.
  std::map<const LevelWaveData*, int> seen;
  Spawner().StartNewRound();
  for (int frame = 0; frame < seconds * 60; ++frame) {
    for (const auto& wave : Spawner().wavesData) {
      int& known = seen[wave.get()];
      if (wave->shipsSpawned == known) continue;
      known = wave->shipsSpawned;
      trace << static_cast<int>(wave->ShipType()) << "@" << std::lround(wave->shipPosition.x * 100) << ","
            << std::lround(wave->shipPosition.y * 100) << "," << std::lround(wave->shipPosition.z * 100) << " d"
            << std::lround(wave->SpawnDelay() * 1000) << ";";
    }
    KillAll();
    context.RunFrames(1);
  }
  return trace.str();
}

// The third ship weighs 2 against 1 for each of the others, which gives the draws their shares of
// 1/4, 1/4 and 2/4. The random delays add draws that must repeat as well, and the trace records
// them.
std::unique_ptr<LevelProfile> MixedLevel() {
  auto level = MakeLevel("Mixed", 6, {"Ships/Fighter", "Ships/Frigate", "Ships/Cruiser"});
  level->roundPoints = 40;
  level->wavePoints = 3;
  level->listShips[2].chanceToSpawn = 2;
  for (LevelShipSetup& setup : level->listShips) {
    setup.addRandomDelay = 1;
    setup.minDelay = 0.2f;
    setup.maxDelay = 0.8f;
  }
  return level;
}

TEST_F(SpawnerTest, ALevelAndRoundUnfoldTheSameWayEveryTimeAndNeverBringAWaveTwiceInARow) {
  std::vector<std::string> traces;
  std::vector<std::vector<EOwner>> orders;
  // Round 1 is played twice and must match itself. Round 2 must differ, which shows that the round
  // takes part in the seed.
  for (int round : {1, 1, 2}) {
    NewRun();
    SetUp();
    Use(MixedLevel());
    // Set after the fresh setup and before PlayAndTrace, which starts the round and so reads the
    // index.
    WaveSpawner::roundIndex = round;
    traces.push_back(PlayAndTrace(40));
    orders.push_back(waves);
    waves.clear();
  }
  // Two empty traces would be equal too, so the runs must first have brought a fair number of
  // ships.
  EXPECT_GT(traces[0].size(), 200u);
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(orders[0], orders[1]);
  EXPECT_NE(traces[0], traces[2]);
  for (const std::vector<EOwner>& order : orders) {
    // Without a minimum, an order of one wave or none would pass the loop below with nothing
    // compared.
    ASSERT_GE(order.size(), 8u);
    for (size_t i = 1; i < order.size(); ++i) EXPECT_NE(order[i], order[i - 1]) << "wave " << i;
  }
}

TEST_F(SpawnerTest, TheRoundsGeneratorIsSeededWithTheLevelTimesOneHundredPlusTheRound) {
  // One setup, so the first draw of the round is the first wave's size.
  for (auto [level, round] : {std::pair{0, 0}, std::pair{2, 5}}) {
    NewRun();
    SetUp();
    std::vector<std::unique_ptr<LevelProfile>> levels;
    // Three levels of nine rounds make both level 2 and round 5 valid positions. Otherwise the
    // start would move on and use another seed.
    for (int i = 0; i < 3; ++i) {
      levels.push_back(MakeLevel("L" + std::to_string(i), 9));
      levels.back()->wavePoints = 30;  // sizes drawn from [10, 30), plus one
      levels.back()->roundPoints = 100;
    }
    UseLevels(std::move(levels));
    WaveSpawner::levelIndex = level;
    WaveSpawner::roundIndex = round;
    Spawner().StartNewRound();
    // Level 2, round 5 gives seed 205. The test repeats the draw with its own generator, so any
    // new draw placed before the first wave's size breaks it, even if the seed stays right.
    engine::SeededRandom expected(level * 100 + round);
    EXPECT_EQ(Spawner().wavesData.at(0)->shipsAmount, expected.Next(10, 30) + 1) << "level " << level << " round " << round;
  }
}

TEST_F(SpawnerTest, TheNextWaveIsDrawnByChanceAmongTheOthers) {
  Use(MixedLevel());
  Spawner().StartNewRound();
  ASSERT_EQ(Spawner().wavesData.size(), 3u);
  LevelWaveData* fighters = Spawner().wavesData[0].get();
  struct Case {
    LevelWaveData* current;
    std::vector<double> shares;
  };
  // After the fighters only weights 1 and 2 remain, hence 1/3 and 2/3. With no current wave all
  // three take part, and the total weight is 4.
  for (const Case& c : {Case{fighters, {0, 1.0 / 3, 2.0 / 3}}, Case{nullptr, {0.25, 0.25, 0.5}}}) {
    std::map<const LevelWaveData*, int> counts;
    // At 6000 draws the standard deviation of a share is about 0.006, so the tolerance of 0.03
    // leaves room for chance yet still tells 1/4 from 1/3.
    const int draws = 6000;
    for (int i = 0; i < draws; ++i) ++counts[Spawner().GetRandomWave(c.current)];
    for (size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(counts[Spawner().wavesData[k].get()] / static_cast<double>(draws), c.shares[k], 0.03)
          << "wave " << k << (c.current ? " after the fighters" : " first");
  }
  // One wave only: it comes again and again.
  NewRun();
  SetUp();
  Use(MakeLevel("Single", 3));
  Spawner().StartNewRound();
  LevelWaveData* only = Spawner().wavesData.at(0).get();
  // Leaving out the current wave would leave nothing to draw from here, so the rule against
  // repeats has to give way.
  EXPECT_EQ(Spawner().GetRandomWave(only), only);
}

TEST_F(SpawnerTest, ALevelWithNothingForTheRoundEndsItWithoutWaves) {
  auto level = MakeLevel("Later", 3);
  // The round played has index 0, so this setup is not yet allowed. The log message counts rounds
  // from 1.
  level->listShips[0].minRoundToSpawn = 1;
  Use(std::move(level));
  // The capture has to exist before the round starts, since the message is logged during the
  // start.
  engine::LogCapture log;
  Spawner().StartNewRound();
  Seconds(3);
  EXPECT_TRUE(log.Contains("has no ship setup for round 1"));
  EXPECT_EQ(WaveSpawner::RoundState, ERoundState::Finished);
  EXPECT_TRUE(Spawner().ships.empty());
}

// [SECTION] The live-ship cap and the round's end

TEST_F(SpawnerTest, AtTheCapNoShipComesUntilTheLiveShipsFallToTheResumeThreshold) {
  auto level = MakeLevel("Capped", 3);
  // Ten points against a cap of two ships: when spawning stops at 2 points, the cap is the reason
  // and not a spent budget.
  level->roundPoints = 10;
  level->maxActiveShips = 2;
  level->minActiveShips = 0;
  Use(std::move(level));
  Spawner().StartNewRound();
  Seconds(8);
  EXPECT_EQ(LiveShips().size(), 2u);
  EXPECT_FLOAT_EQ(Spawner().currentPoints, 2);
  LiveShips().front()->AddDamage(EOwner::Player, EDamageType::Hit, 1e9f, nullptr);
  Seconds(4);
  EXPECT_EQ(LiveShips().size(), 1u);  // one live ship is still above the threshold of 0
  EXPECT_FLOAT_EQ(Spawner().currentPoints, 2);
  KillAll();
  Seconds(3.5);
  // Exactly one more ship has come, which takes the points from 2 to 3.
  EXPECT_FLOAT_EQ(Spawner().currentPoints, 3);
}

TEST_F(SpawnerTest, TheRoundEndsOnlyOnceFragmentsAndLaunchedShipsAreGoneAndAfterOneMoreSecond) {
  auto level = MakeLevel("Short", 3);
  level->roundPoints = 1;
  level->limitGoldMultiplier = 1.5f;  // the gold multiplier at round 0
  Use(std::move(level));
  Spawner().StartNewRound();
  // Both counters are raised before the only fighter dies, so they alone hold the round open once
  // the budget is spent and no ship lives.
  WaveSpawner::IncZazu(2);
  WaveSpawner::IncShips();
  Seconds(1);
  ASSERT_EQ(KillAll(), 1);
  Seconds(5);
  EXPECT_EQ(WaveSpawner::RoundState, ERoundState::Started);
  WaveSpawner::DecZazu();
  WaveSpawner::DecZazu();
  Seconds(4);
  EXPECT_EQ(WaveSpawner::RoundState, ERoundState::Started);  // a launched ship is still out
  // Set just before the last counter falls, so the payout works on known sums: 3 x 1.5 = 4.5 is
  // cut to 4 crystals.
  PlayerController::RoundCredits = 7;
  PlayerController::RoundCrystals = 3;
  WaveSpawner::DecShips();
  // The two waits bracket the closing second: still running at 0.9, finished by 2.1.
  Seconds(0.9);
  EXPECT_EQ(WaveSpawner::RoundState, ERoundState::Started);
  Seconds(1.2);
  EXPECT_EQ(WaveSpawner::RoundState, ERoundState::Finished);
  EXPECT_EQ(PlayerController::RoundCredits, 10);  // 7 x 1.5, truncated
  EXPECT_EQ(PlayerController::RoundCrystals, 4);
  EXPECT_TRUE(ResultsShown());
}

// [SECTION] Bosses

TEST_F(SpawnerTest, BossesStandEvenlyAcrossTheBoxAndASingleOneAtItsCentre) {
  struct Case {
    int amount;
    std::vector<float> xs;
  };
  for (const Case& c : {Case{3, {-10, 0, 10}}, Case{1, {7}}, Case{2, {-10, 10}}}) {
    NewRun();
    SetUp();
    auto level = MakeLevel("Boss", 1);
    // With no points for waves nothing delays the bosses, so they come about two seconds after the
    // start, between the checks at 1.9 and 2.2.
    level->roundPoints = 0;
    level->bossPrefab = "Ships/Cruiser";
    level->bossAmount = c.amount;
    level->bossLevel = 4;
    level->spawnWidth = 0.5f;
    level->spawnHeight = 0.5f;
    Use(std::move(level));
    // Half the width of 40 is 20, so a row runs from -10 to 10 and three bosses stand 10 apart. A
    // single boss takes the box's own x, 7. The height is 10 + 20 x 0.5 / 2 = 15.
    PlaceSpawnBox({7, 10, 200}, {40, 20, 30});
    Spawner().StartNewRound();
    Seconds(1.9);
    EXPECT_TRUE(LiveShips().empty());
    Seconds(0.3);
    std::vector<SpaceShip*> bosses = LiveShips();
    // Must stop the test on a mismatch, because the loop indexes `xs` by boss. It also relies on
    // LiveShips listing the bosses from left to right.
    ASSERT_EQ(bosses.size(), c.xs.size());
    for (size_t i = 0; i < bosses.size(); ++i) {
      // Placed, then flown for a few steps: the line across the box is what counts.
      engine::Vector3 at = bosses[i]->transform()->position();
      EXPECT_NEAR(at.x, c.xs[i], 0.5f) << c.amount << " bosses, boss " << i;
      EXPECT_NEAR(at.y, 15, 0.5f);
      EXPECT_NEAR(at.z, 200, 1.5f);
      EXPECT_EQ(bosses[i]->currentLevel, 4);
      EXPECT_EQ(bosses[i]->shipType, EOwner::Cruiser);
    }
  }
}

TEST_F(SpawnerTest, BossesWaitForTheWaveShipsUnlessTheLevelSaysOtherwise) {
  for (bool wait : {true, false}) {
    NewRun();
    SetUp();
    auto level = MakeLevel("Finale", 1);
    level->roundPoints = 1;
    level->bossPrefab = "Ships/Cruiser";
    level->spawnAfterWaveEnd = wait;
    Use(std::move(level));
    Spawner().StartNewRound();  // the fighter comes now; the budget is spent half a second later
    Seconds(2.3);
    EXPECT_EQ(LiveShips().size(), 1u);
    // The budget is spent at 0.5 s and the bosses follow two seconds later, at about 2.5 s. The
    // checks at 2.3 and 2.7 s lie on either side.
    Seconds(0.4);
    EXPECT_EQ(LiveShips().size(), wait ? 1u : 2u) << (wait ? "waiting" : "not waiting");
    if (!wait) continue;
    KillAll();
    Seconds(3.2);
    ASSERT_EQ(LiveShips().size(), 1u);
    EXPECT_EQ(LiveShips()[0]->shipType, EOwner::Cruiser);
  }
}

TEST_F(SpawnerTest, BossPointsAboveTheBudgetLeaveTheLastRoundToTheBosses) {
  auto level = MakeLevel("AllBoss", 2);
  level->roundPoints = 3;
  level->bossPoints = 10;
  level->bossPrefab = "Ships/Cruiser";
  level->bossAmount = 2;
  level->spawnDelay = 1.5f;
  Use(std::move(level));
  WaveSpawner::roundIndex = 1;
  Spawner().StartNewRound();
  // The last round gives up the boss points: 3 - 10 = -7. A negative budget must bring no wave
  // ship at all, which the final count of `ships` confirms.
  EXPECT_FLOAT_EQ(Level(0).RoundPoints(), -7);
  // The first boss comes at about 2 s and the second 1.5 s later, so one is out at 2.2 s and both
  // at 3.7 s.
  Seconds(2.2);
  ASSERT_EQ(LiveShips().size(), 1u);
  Seconds(1.5);
  ASSERT_EQ(LiveShips().size(), 2u);
  for (SpaceShip* ship : LiveShips()) EXPECT_EQ(ship->shipType, EOwner::Cruiser);
  EXPECT_EQ(Spawner().ships.size(), 2u);
}

// [SECTION] Warp portals

TEST_F(SpawnerTest, AWaveFromOnePointHasOneLastingPortalOthersOneShortPortalPerShip) {
  // Frigates: ships that open no portal of their own, so every portal counted is the wave's.
  auto level = MakeLevel("Warp", 3, {"Ships/Frigate"});
  level->roundPoints = 100;
  level->listShips[0].activateWarp = true;
  Use(std::move(level));
  Spawner().StartNewRound();
  EffectsManager& effects = *EffectsManager::GetInstance();
  LevelWaveData& wave = *Spawner().wavesData.at(0);
  struct Case {
    EDynSpawnPosition layout;
    int timed, opened, closed;
  };
  for (const Case& c : {Case{EDynSpawnPosition::Same, 0, 1, 1}, Case{EDynSpawnPosition::Random, 3, 0, 0}}) {
    // Init comes first, so that the layout and size set below are what the wave uses. No frame
    // runs in this loop, so only the direct calls spawn ships.
    wave.Init(0);
    wave.spawnPosition = c.layout;
    wave.shipsAmount = 3;
    // The effect counters keep running from case to case, so only their differences are compared.
    int timed = effects.timedPortals, opened = effects.openedPortals, closed = effects.closedPortals;
    std::vector<engine::Vector3> places;
    for (int i = 0; i < 3; ++i) {
      wave.SpawnShip();
      places.push_back(wave.shipPosition);
    }
    EXPECT_TRUE(wave.IsFinished());
    wave.Finish();
    EXPECT_EQ(effects.timedPortals - timed, c.timed);
    EXPECT_EQ(effects.openedPortals - opened, c.opened);
    EXPECT_EQ(effects.closedPortals - closed, c.closed);
    if (c.layout == EDynSpawnPosition::Same) {
      EXPECT_TRUE(places[0] == places[1] && places[1] == places[2]);
    }
  }
  EXPECT_GT(wave.warpSize, 0);
}

// [SECTION] The way on

TEST_F(SpawnerTest, TheLastRoundOfALevelMarksItAndMovesOnWithoutEverLoweringTheFurthestPosition) {
  Use(MakeLevel("A", 2), MakeLevel("B", 3));
  // The first four fields are set before the move and the rest are expected after it. `aCompleted`
  // is the mark on level A, which stays set through the later steps.
  struct Step {
    int level, round, maxLevel, maxRound;
    int nextLevel, nextRound, nextMaxLevel, nextMaxRound;
    bool aCompleted, finishMessage;
  };
  const Step steps[] = {
      {0, 0, 0, 0, 0, 1, 0, 1, false, false},
      {0, 1, 0, 1, 1, 0, 1, 0, true, true},
      {0, 0, 1, 2, 0, 1, 1, 2, true, false},  // a replay of an earlier round
      {1, 1, 1, 2, 1, 2, 1, 2, true, false},
      {1, 2, 1, 2, 2, 0, 2, 0, true, true},
  };
  for (const Step& s : steps) {
    auto* transition = engine::UIPath::Find<TransitionWindow>("Hud/Transition", true);
    WaveSpawner::levelIndex = s.level;
    WaveSpawner::roundIndex = s.round;
    WaveSpawner::maxLevelIndex = s.maxLevel;
    WaveSpawner::maxRoundIndex = s.maxRound;
    Spawner().GoNextLevel();
    std::string at = "from level " + std::to_string(s.level) + " round " + std::to_string(s.round);
    EXPECT_EQ(WaveSpawner::levelIndex, s.nextLevel) << at;
    EXPECT_EQ(WaveSpawner::roundIndex, s.nextRound) << at;
    EXPECT_EQ(WaveSpawner::maxLevelIndex, s.nextMaxLevel) << at;
    EXPECT_EQ(WaveSpawner::maxRoundIndex, s.nextMaxRound) << at;
    EXPECT_EQ(Level(0).WasCompleted(), s.aCompleted) << at;
    EXPECT_EQ(transition->gameObject()->activeSelf(), s.finishMessage) << at;
    if (s.finishMessage) {
      EXPECT_FALSE(transition->startMessage);
      EXPECT_NE(transition->textMessage->text.find(Level(s.level).name + " is won"), std::string::npos);
      // Closing it fades to the next level, which then tells its own start (past the last
      // level nothing more is told).
      transition->Close();
      Seconds(2.2);
      bool nextStart = WaveSpawner::levelIndex < 2;
      EXPECT_EQ(transition->gameObject()->activeSelf(), nextStart) << at;
      if (nextStart) {
        EXPECT_NE(transition->textMessage->text.find(Level(s.nextLevel).name + " begins"), std::string::npos);
        // The window must be closed again, because the next step may expect it to be inactive.
        transition->Close();
      }
    }
  }
  EXPECT_TRUE(Level(1).WasCompleted());
}

TEST_F(SpawnerTest, StartingPastALevelsLastRoundStartsTheNextLevelAndPastTheLastLevelNothing) {
  Use(MakeLevel("A", 2), MakeLevel("B", 3));
  // Level A has rounds 0 and 1, so index 2 is just past its end and the start must carry over to
  // level B, round 0.
  WaveSpawner::roundIndex = 2;
  Spawner().StartNewRound();
  EXPECT_EQ(WaveSpawner::levelIndex, 1);
  EXPECT_EQ(WaveSpawner::roundIndex, 0);
  EXPECT_EQ(WaveSpawner::RoundState, ERoundState::Started);
  EXPECT_EQ(Spawner().CurrentLevel(), &Level(1));

  NewRun();
  SetUp();
  Use(MakeLevel("A", 2), MakeLevel("B", 3));
  WaveSpawner::levelIndex = 2;
  engine::LogCapture log;
  Spawner().StartNewRound();
  EXPECT_TRUE(log.Contains("Reached last level 2"));
  // The state is still the one a new run begins with: the refused start must not leave a round
  // half begun.
  EXPECT_EQ(WaveSpawner::RoundState, ERoundState::New);
}

}  // namespace
}  // namespace spacetd::test
