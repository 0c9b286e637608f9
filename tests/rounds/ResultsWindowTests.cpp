// The results window: the round score, the total score counting a round by how much it beats
// the save's best, the records it writes, the stars, the uploads and the reward, paid once
// whatever happens to the autosave after it.
#include <climits>
#include <cmath>
#include <limits>

#include "RoundsFixture.h"
#include "support/FakeBoardServer.h"
#include "core/Station.h"
#include "leaderboards/DreamloScores.h"
#include "core/RoundScores.h"
#include "frontend/SaveSystem.h"
#include "platform/engine/Log.h"
#include "platform/storage/ProtectedPrefs.h"
#include "rounds/LevelStatsManager.h"
#include "rounds/TransitionWindow.h"

namespace spacetd::test {
namespace {

TEST(RoundScore, KillsAccuracyAndTimeMakeTheScoreAndNoTimeScoresNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    int kills;
    float accuracy, time, multiplier;
    int score;
  };
  const Case cases[] = {
      {20, 0.5f, 100, 1, 5000},   // (10 x 10 / 100 + 1) x (2000 x 1.25)
      {20, 0.5f, 100, 1.5f, 7500},
      {10, 0, 25, 1, 3000},       // (10 x 5 / 25 + 1) x 1000
      {0, 1, 60, 1, 0},
      {20, 0.5f, 0, 1, 0},        // 10 x √0 / 0 has no value: no time, no score
      {20, 0.5f, -1, 1, 0},
      {20, 0.5f, nan, 1, 0},
      {20, nan, 100, 1, 0},
      {20, 0.5f, 100, nan, 0},
      {2000000000, 1, 0.001f, 1, INT_MAX},  // past what an int holds: the largest one
      {20, 0.5f, 100, inf, INT_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResultsWindow::RoundScore(c.kills, c.accuracy, c.time, c.multiplier), c.score)
        << c.kills << " kills, accuracy " << c.accuracy << ", " << c.time << " s, x" << c.multiplier;
}

TEST(RoundScore, TimesShowAsMinutesAndTwoDigitSeconds) {
  for (auto [seconds, text] : {std::pair{0.0f, "0:00"}, {59.9f, "0:59"}, {61.0f, "1:01"}, {754.5f, "12:34"}, {-3.0f, "0:00"}})
    EXPECT_EQ(ResultsWindow::TimeText(seconds), text) << seconds;
}

class ResultsTest : public RoundsTest {
 protected:
  void SetUp() override {
    RoundsTest::SetUp();
    CloseStory();
    // The level's values for round 1, as the spawner sets them when the round starts (the level
    // assets are shared, so another test may have left other rounds' values in them).
    LevelLibrary::GetInstance()->GetLevel(0)->Init(0);
  }
  /// The round's numbers as the spawner leaves them at the round's end.
  static void EndOfRound(int kills, int shots, int hits, float seconds, int credits, int crystals) {
    PlayerUI::ButtonStartEnabled(false);
    PlayerController::ShipsDestroyed = kills;
    PlayerController::AmmoShots = shots;
    PlayerController::AmmoHits = hits;
    PlayerController::RoundStartTime = engine::Time::time() - seconds;
    PlayerController::RoundCredits = credits;
    PlayerController::RoundCrystals = crystals;
  }
  static std::string Label(const std::string& name) { return engine::UITest::TextOf("Hud/Results/" + name); }
  static DreamloScores& Leaderboard() { return *PlayerController::instance()->Dreamlo.Get(); }
};

TEST_F(ResultsTest, ARoundCountsTowardTheTotalOnlyByHowMuchItBeatsTheSavesBest) {
  struct Case {
    int storedBest;  // -1: none
    int scoresBefore, roundKillScores;
    int addScore, total;
  };
  // A round of 20 kills at 50 % in 100 s scores 5000 at level 1 (multiplier 1).
  const Case cases[] = {
      {-1, 1300, 300, 5000, 6000},
      {4000, 1300, 300, 1000, 2000},
      {5000, 1300, 300, 0, 1000},
      {7000, 1300, 300, 0, 1000},  // below the best: nothing added, the kill scores still come out
  };
  for (const Case& c : cases) {
    NewRun();
    SetUp();
    if (c.storedBest >= 0) PlayerController::UpdateRoundScores(0, 0, RoundStat(1, 0, 1, c.storedBest));
    PlayerController::Scores = c.scoresBefore;
    PlayerController::RoundScores = c.roundKillScores;
    Results().UpdateInfo(20, 0.5f, 100, 40, 2);
    SCOPED_TRACE("best " + std::to_string(c.storedBest));
    EXPECT_EQ(Results().roundScore, 5000);
    EXPECT_EQ(Results().addScore, c.addScore);
    EXPECT_EQ(Results().playerInitScore, c.scoresBefore - c.roundKillScores);
    EXPECT_EQ(PlayerController::Scores, c.total);
    EXPECT_EQ(PlayerController::RoundScores, 0);
    // The save keeps the better of the two.
    EXPECT_EQ(PlayerController::GetRoundScores(0, 0)->scores, std::max(c.storedBest, 5000));
    EXPECT_EQ(engine::UIPath::Find("Hud/Results/ScoreAdded", true)->activeSelf(), c.addScore > 0);
  }
}

TEST_F(ResultsTest, TheWindowShowsTheRoundCountsUpItsScoreAndRecordsIt) {
  FakeBoardServer boards;  // knows no board: every upload fails
  EndOfRound(12, 40, 30, 95.7f, 120, 7);
  PlayerController::Scores = PlayerController::RoundScores = 360;
  Results().Activate();
  ASSERT_TRUE(ResultsShown());
  const int expected = ResultsWindow::RoundScore(12, 0.75f, 95.7f, 1);
  EXPECT_EQ(Results().roundScore, expected);
  EXPECT_EQ(Label("Destroyed"), "12");
  EXPECT_EQ(Label("Accuracy"), "75%");
  EXPECT_EQ(Label("Time"), "1:35");
  EXPECT_EQ(Label("Credits"), "120");
  EXPECT_EQ(Label("Crystals"), "7");
  EXPECT_EQ(Label("BonusCredits"), "240");
  EXPECT_EQ(Label("BonusCrystals"), "14");
  EXPECT_EQ(Label("TotalScore"), "0");
  EXPECT_EQ(Label("RoundScore"), "0");
  Seconds(1);
  int halfway = std::stoi(Label("RoundScore"));
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, expected);
  Seconds(2.5);
  EXPECT_EQ(Label("RoundScore"), std::to_string(expected));
  EXPECT_EQ(Label("ScoreAdded"), "+" + std::to_string(expected));
  // No online best yet: three stars, and the one result is best, own best and last.
  EXPECT_EQ(Results().stars(), 3);
  const RoundStats& record = LevelStatsManager::GetCampaignStats().GetLevelStats(0).GetRoundStats(0);
  ASSERT_NE(record.last, nullptr);
  EXPECT_EQ(record.last->score, expected);
  EXPECT_EQ(record.last->device_id, PlayerController::Player_ID);
  EXPECT_EQ(record.best, record.last);
  // The round and the new total went to the leaderboards, and the round's upload failed.
  ASSERT_TRUE(FakeBoardServer::Settle([&] { context.RunFrames(1); }));
  EXPECT_EQ(boards.RequestsWith("/lb/privRounds/add/campaign_0_0/" + std::to_string(expected) + "/96/").size(), 1u);
  EXPECT_EQ(boards.RequestsWith("/lb/privCampaign/add-pipe/c100_0_" + PlayerController::Player_ID + "_Commander/" +
                                std::to_string(expected) + "/1/0_0").size(), 1u);
  EXPECT_TRUE(Results().imageConnecting->gameObject()->activeSelf());
  EXPECT_EQ(Results().imageConnecting->color, Results().colorFailed);
  EXPECT_FALSE(Results().imageConnected->gameObject()->activeSelf());
}

TEST_F(ResultsTest, TheOnlineBestOfTheRoundIsMergedAndRatesTheResult) {
  EndOfRound(10, 20, 10, 100, 50, 0);
  Results().Activate();
  const int score = Results().roundScore;
  DreamloScore online;
  online.device_id = "someone-else";
  online.nickName = "Ace";
  online.score = static_cast<int>(score / 0.85f);
  Results().OnRoundUpdate(&online);
  EXPECT_EQ(Results().stars(), 2);
  EXPECT_TRUE(Results().imageConnected->gameObject()->activeSelf());
  LevelStatsManager::Reset();
  const RoundStats& record = LevelStatsManager::GetCampaignStats().GetLevelStats(0).GetRoundStats(0);
  ASSERT_NE(record.best, nullptr);
  EXPECT_EQ(record.best->nickName, "Ace");
  EXPECT_EQ(record.myBest->score, score);
}

TEST_F(ResultsTest, CollectingPaysAutosavesMovesOnAndReportsTheRoundJustPlayed) {
  std::vector<int> completed;
  engine::Subscription subscription = ResultsWindow::OnRoundCompleted.Subscribe([&](int round) { completed.push_back(round); });
  Station* station = PlayerController::instance()->station.Get();
  station->SetHealth(100);
  PlayerController::Credits = 5;
  EndOfRound(4, 10, 5, 30, 80, 3);
  Results().Activate();
  EXPECT_FALSE(engine::UIPath::Find("Hud/Start", true)->activeSelf());
  Tap("Hud/Results/Collect");
  EXPECT_FALSE(ResultsShown());
  EXPECT_EQ(PlayerController::Credits, 85);
  EXPECT_EQ(PlayerController::Crystals, 3);
  EXPECT_FLOAT_EQ(station->CurrentHealth(), station->MaxHealth());
  EXPECT_EQ(WaveSpawner::roundIndex, 1);
  EXPECT_EQ(completed, std::vector<int>{0});
  EXPECT_TRUE(engine::UIPath::Find("Hud/Start", true)->activeSelf());
  EXPECT_EQ(engine::UITest::TextOf("Hud/Caption"), "Outer Belt, Round #2");
  ASSERT_FALSE(SaveSystem::listAutoSaves.empty());
  EXPECT_EQ(SaveSystem::listAutoSaves.front()->name, SaveSystem::kAfterFinish);
  EXPECT_TRUE(SaveSystem::listAutoSaves.front()->roundFinished);
  EXPECT_EQ(SaveSystem::listAutoSaves.front()->credits, 85);

  // The advert pays exactly twice, and the last round of a level still reports its own index.
  WaveSpawner::roundIndex = 2;
  EndOfRound(4, 10, 5, 30, 80, 3);
  Results().Activate();
  Results().buttonWatchAd();
  EXPECT_EQ(PlayerController::Credits, 85 + 160);
  EXPECT_EQ(PlayerController::Crystals, 3 + 6);
  EXPECT_EQ(WaveSpawner::levelIndex, 1);
  EXPECT_EQ(completed, (std::vector<int>{0, 2}));
  ResultsWindow::OnRoundCompleted.Unsubscribe(subscription);
}

TEST_F(ResultsTest, AFailedAutosaveKeepsTheWindowOpenAndTheNextPressRetriesWithoutPayingAgain) {
  EndOfRound(4, 10, 5, 30, 80, 3);
  Results().Activate();
  engine::AtomicFile::SetFaultForTests(engine::EAtomicWriteFault::Rename);
  Tap("Hud/Results/Collect");
  EXPECT_TRUE(ResultsShown());
  EXPECT_EQ(PlayerController::Credits, 80);
  EXPECT_EQ(WaveSpawner::roundIndex, 0);
  EXPECT_TRUE(engine::UIPath::Find("Hud/Results/Status")->activeSelf());
  Tap("Hud/Results/Collect");
  Results().buttonWatchAd();
  EXPECT_EQ(PlayerController::Credits, 80);
  EXPECT_TRUE(ResultsShown());

  engine::AtomicFile::SetFaultForTests(engine::EAtomicWriteFault::None);
  Tap("Hud/Results/Collect");
  EXPECT_FALSE(ResultsShown());
  EXPECT_EQ(PlayerController::Credits, 80);
  EXPECT_EQ(WaveSpawner::roundIndex, 1);
  // One "After finish" save, on disk, holding the paid reward.
  SaveSystem::Reset();
  SaveSystem::Init();
  int afterFinish = 0;
  for (const PlayerStatePtr& save : SaveSystem::listSaves.stateList)
    if (save->name == SaveSystem::kAfterFinish) {
      ++afterFinish;
      EXPECT_EQ(save->credits, 80);
    }
  EXPECT_EQ(afterFinish, 1);
}

TEST_F(ResultsTest, AStatisticsFileThatCannotBeWrittenStillOpensTheResults) {
  EndOfRound(4, 10, 5, 30, 80, 3);
  engine::AtomicFile::SetFaultForTests(engine::EAtomicWriteFault::CreateTemp);
  Results().Activate();
  EXPECT_TRUE(ResultsShown());
  EXPECT_GT(Results().roundScore, 0);
  EXPECT_EQ(Results().stars(), 3);
  EXPECT_NE(LevelStatsManager::GetCampaignStats().GetLevelStats(0).GetRoundStats(0).last, nullptr);
  engine::AtomicFile::SetFaultForTests(engine::EAtomicWriteFault::None);
  Tap("Hud/Results/Collect");
  EXPECT_FALSE(ResultsShown());
  EXPECT_EQ(PlayerController::Credits, 80);
}

TEST_F(ResultsTest, ABannedPlayerPostsNothing) {
  FakeBoardServer boards;
  engine::ProtectedPrefs::SetInt(DreamloScores::kBannedKey, 1);
  Leaderboard().InitDreamlo(true, 0);
  EndOfRound(4, 10, 5, 30, 80, 3);
  engine::LogCapture log;
  Results().Activate();
  Seconds(0.5);
  EXPECT_TRUE(boards.Requests().empty());
  EXPECT_TRUE(log.Contains("Cant update round stats - banned"));
  EXPECT_TRUE(log.Contains("Cant update score - banned"));
}

}  // namespace
}  // namespace spacetd::test
