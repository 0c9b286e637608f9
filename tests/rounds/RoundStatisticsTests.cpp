// The round statistics file: merging results, stars, the file itself (shared records, damaged
// files), and the bounds on where a downloaded record may land.
#include <fstream>

#include "RoundsFixture.h"
#include "frontend/PlayerStateList.h"
#include "platform/engine/Log.h"
#include "platform/storage/DataFolder.h"
#include "rounds/LevelStatsManager.h"

namespace spacetd::test {
namespace {

// Builds records by hand and feeds them to the statistics classes, first to bare RoundStats and
// CampaignStats objects in memory, then through LevelStatsManager and its file. Result makes a new
// shared record on each call, so comparing pointers tells which record took a place even when
// scores are equal. The file tests call LevelStatsManager::Reset before reading back, so that what
// they check comes from disk and not from the history still in memory.
RoundStatPtr Result(int score, const char* device = "device-1", const char* nick = "Pilot") {
  // A null device is caught here and becomes an absent id, which is a different case from the
  // empty id "".
  return std::make_shared<RoundStat>(device ? NullableString(device) : std::nullopt, NullableString(nick), 10, 0.5f, 60,
                                     score);
}

// [SECTION] Merging and stars

TEST(RoundStatsMerge, AFirstResultIsBestOwnBestAndLastAtOnce) {
  RoundStats stats;
  RoundStatPtr first = Result(500);
  stats.CheckAndUpdate(first, true);
  EXPECT_EQ(stats.best, first);
  EXPECT_EQ(stats.myBest, first);
  EXPECT_EQ(stats.last, first);
  // Rated against an empty RoundStats, as before the merge: stats already has this record as its
  // best, and the result would be measured against itself.
  EXPECT_EQ(LevelStatsManager::GetRoundStars(*first, RoundStats()), 3);
}

TEST(RoundStatsMerge, TiesReplaceTheBestAndAnAnonymousBestGivesWayToAnyResult) {
  struct Case {
    const char* bestDevice;
    int bestScore, newScore;
    // Marks a result as the player's own: it becomes last whatever its score, and only then may it
    // take myBest. In the first row 1000 beats the own best of 600, yet myBest stays.
    bool setLast;
    bool replacesBest, replacesMyBest;
  };
  const Case cases[] = {
      {"a", 1000, 1000, false, true, false},  // an online tie
      {"a", 1000, 999, false, false, false},
      {"", 1000, 10, false, true, false},     // the best has no device id
      {nullptr, 1000, 10, false, true, false},
      {"a", 1000, 400, true, false, false},   // own result below both bests
      {"a", 1000, 1200, true, true, true},
  };
  for (const Case& c : cases) {
    RoundStats stats;
    RoundStatPtr best = Result(c.bestScore, c.bestDevice);
    RoundStatPtr mine = Result(600);
    stats.best = best;
    stats.myBest = mine;
    RoundStatPtr next = Result(c.newScore, "b");
    stats.CheckAndUpdate(next, c.setLast);
    SCOPED_TRACE(std::to_string(c.bestScore) + " vs " + std::to_string(c.newScore));
    // In the tie row both scores are 1000, so only the identity of the record shows that the newer
    // one took the place.
    EXPECT_EQ(stats.best, c.replacesBest ? next : best);
    EXPECT_EQ(stats.myBest, c.replacesMyBest ? next : mine);
    EXPECT_EQ(stats.last, c.setLast ? next : nullptr);
  }
}

TEST(RoundStatsStars, ThreeTwoOrOneStarsByTheShareOfTheBest) {
  RoundStats stats;
  stats.best = Result(1000);
  // Both limits belong to the higher rating: 900 of 1000 still gives three stars and 899 two, 800
  // gives two and 799 one.
  for (auto [score, stars] : {std::pair{1000, 3}, {900, 3}, {899, 2}, {850, 2}, {800, 2}, {799, 1}, {0, 1}, {2000, 3}})
    EXPECT_EQ(LevelStatsManager::GetRoundStars(*Result(score), stats), stars) << score;
  stats.best = Result(0);  // a best below 1 rates everything 3
  EXPECT_EQ(LevelStatsManager::GetRoundStars(*Result(-5), stats), 3);
  stats.best = nullptr;
  EXPECT_EQ(LevelStatsManager::GetRoundStars(*Result(1), stats), 3);
}

TEST(RoundStatsLists, ReadingARoundCreatesEveryEntryUpToIt) {
  CampaignStats history;
  // The getters take indexes from 0 and grow the lists as they read, so level 3 makes four levels
  // and round 7 makes eight rounds. Skipped levels get an empty round list.
  history.GetLevelStats(3).GetRoundStats(7);
  ASSERT_EQ(history.levelList.size(), 4u);
  EXPECT_TRUE(history.levelList[0]->roundList.empty());
  ASSERT_EQ(history.levelList[3]->roundList.size(), 8u);
  for (const RoundStatsPtr& round : history.levelList[3]->roundList) {
    ASSERT_NE(round, nullptr);
    EXPECT_FALSE(round->best || round->myBest || round->last);
  }
  history.GetSurviveLevel(1);
  EXPECT_EQ(history.surviveList.size(), 2u);
}

// [SECTION] The file

class StatsFileTest : public RoundsTest {
 protected:
  std::string Path() const { return dataDir() + "/" + LevelStatsManager::kFileName; }
};

TEST_F(StatsFileTest, ARecordKeptInThreePlacesIsWrittenOnceAndReadBackAsOne) {
  RoundStatPtr result = Result(750, "device-1", "Пилот");
  ASSERT_TRUE(LevelStatsManager::UpdateCampaignRound(1, 2, result));
  ASSERT_TRUE(LevelStatsManager::UpdateBestSurviveRound(2, 40, Result(99, nullptr), true));
  LevelStatsManager::Reset();
  CampaignStats& read = LevelStatsManager::GetCampaignStats();
  RoundStats& round = read.GetLevelStats(1).GetRoundStats(2);
  ASSERT_NE(round.best, nullptr);
  // Pointer equality is the point here: three separate copies with equal values would fail, and a
  // later change to one would not reach the others.
  EXPECT_EQ(round.best, round.myBest);
  EXPECT_EQ(round.best, round.last);
  EXPECT_EQ(round.best->nickName, "Пилот");
  EXPECT_EQ(round.best->device_id, "device-1");
  EXPECT_EQ(round.best->score, 750);
  EXPECT_FLOAT_EQ(round.best->accuracy, 0.5f);
  EXPECT_EQ(LevelStatsManager::GetLastBestScores(1, 2), 750);
  RoundStats& survive = read.GetSurviveLevel(2).GetRoundStats(40);
  ASSERT_NE(survive.best, nullptr);
  EXPECT_FALSE(survive.best->device_id.has_value());
  // A survival best leaves last empty, whereas UpdateCampaignRound above fills all three places.
  EXPECT_EQ(survive.last, nullptr);
}

TEST_F(StatsFileTest, AMissingDamagedOrForeignFileStartsAnEmptyHistoryThatTheNextWriteReplaces) {
  ASSERT_TRUE(LevelStatsManager::UpdateCampaignRound(0, 1, Result(300)));
  std::ifstream in(Path(), std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 40u);
  PlayerStateList saves;
  saves.stateList.push_back(std::make_shared<PlayerState>());
  // The foreign file is a well-formed save list, so it has to be refused for what it holds and not
  // for being damaged.
  ASSERT_TRUE(saves.SaveToFile(dataDir() + "/foreign.bin"));
  std::ifstream foreignFile(dataDir() + "/foreign.bin", std::ios::binary);
  std::string foreign((std::istreambuf_iterator<char>(foreignFile)), std::istreambuf_iterator<char>());
  for (const std::string& bytes : {std::string("not a statistics file"), good.substr(0, good.size() / 2), foreign,
                                   std::string()}) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the manager reads them.
    std::ofstream(Path(), std::ios::binary | std::ios::trunc) << bytes;
    LevelStatsManager::Reset();
    engine::LogCapture log;
    // The file is read on this first access after Reset, which is why the log capture has to exist
    // already.
    CampaignStats& history = LevelStatsManager::GetCampaignStats();
    EXPECT_TRUE(history.levelList.empty() && history.surviveList.empty()) << bytes.size() << " bytes";
    EXPECT_TRUE(log.Contains("starting an empty history"));
    // The unread file is kept aside, so the next round's write cannot destroy it.
    EXPECT_TRUE(log.Contains("kept them aside")) << bytes.size() << " bytes";
    EXPECT_FALSE(std::filesystem::exists(Path()));
  }
  // Removing a path that is already gone is no error, so this holds whatever the loop left behind.
  std::filesystem::remove(Path());
  LevelStatsManager::Reset();
  EXPECT_TRUE(LevelStatsManager::GetCampaignStats().levelList.empty());
  ASSERT_TRUE(LevelStatsManager::UpdateCampaignRound(0, 0, Result(10)));
  LevelStatsManager::Reset();
  EXPECT_EQ(LevelStatsManager::GetLastBestScores(0, 0), 10);
}

TEST_F(StatsFileTest, AWriteThatFailsIsReportedAndTheResultStaysInMemory) {
  engine::AtomicFile::SetFaultForTests(engine::EAtomicWriteFault::WriteTemp);
  engine::LogCapture log;
  EXPECT_FALSE(LevelStatsManager::UpdateCampaignRound(0, 1, Result(300)));
  EXPECT_TRUE(log.Contains("Round statistics not written"));
  EXPECT_EQ(LevelStatsManager::GetLastBestScores(0, 1), 300);
  engine::AtomicFile::SetFaultForTests(engine::EAtomicWriteFault::None);
  // Save writes the history held in memory, so the result refused earlier reaches the disk once
  // the fault is cleared.
  EXPECT_TRUE(LevelStatsManager::Save());
  LevelStatsManager::Reset();
  EXPECT_EQ(LevelStatsManager::GetLastBestScores(0, 1), 300);
}

// [SECTION] Where downloaded records may land

TEST_F(StatsFileTest, DownloadedRecordsForRoundsTheCampaignDoesNotHaveAreIgnored) {
  LevelLibrary* library = LevelLibrary::GetInstance();
  const int levels = library->Count();
  const int rounds = library->GetLevel(0)->maxRounds;
  struct Case {
    int level, round;
    bool kept;
  };
  // The last valid index is one below the count: with three rounds, round 2 is kept and round 3
  // refused. The huge indexes matter because the lists grow up to the index asked for.
  const Case cases[] = {{0, 0, true},           {levels - 1, 0, true}, {0, rounds - 1, true},
                        {0, rounds, false},     {levels, 0, false},    {-1, 0, false},
                        {0, -3, false},         {2000000000, 0, false}, {0, 2000000000, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(LevelStatsManager::UpdateBestCampaignRound(c.level, c.round, Result(100), false), c.kept)
        << c.level << "/" << c.round;
  }
  CampaignStats& history = LevelStatsManager::GetCampaignStats();
  EXPECT_EQ(static_cast<int>(history.levelList.size()), levels);
  // The first level's round count can bound every level here, since the other levels are only
  // given round 0.
  for (const LevelStatsPtr& level : history.levelList) EXPECT_LE(static_cast<int>(level->roundList.size()), rounds);
  // Reading stars of such a round does not grow the history either.
  EXPECT_EQ(LevelStatsManager::GetCampaignStars(0, 2000000000, *Result(5)), 3);
  EXPECT_EQ(static_cast<int>(history.levelList[0]->roundList.size()), rounds);
  // Survival rounds have no end, but a bound.
  EXPECT_TRUE(LevelStatsManager::UpdateBestSurviveRound(0, 500, Result(1), false));
  // kMaxRounds is itself out of range, so the highest survival round is one below it.
  EXPECT_FALSE(LevelStatsManager::UpdateBestSurviveRound(0, LevelStatsManager::kMaxRounds, Result(1), false));
  EXPECT_FALSE(LevelStatsManager::UpdateBestSurviveRound(-1, 0, Result(1), false));
}

}  // namespace
}  // namespace spacetd::test
