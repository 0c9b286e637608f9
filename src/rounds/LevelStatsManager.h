// LevelStatsManager: the round statistics file "stats.bin" in the data folder, loaded once on
// first use, kept in memory and rewritten after each change; and the star rating of a result.
//
// A round is recorded only at an index the campaign has (or survival could reach): records from
// the leaderboard that name other levels or rounds are ignored, so an entry from elsewhere can
// neither grow the history without bound nor land on a round that does not exist.
#pragma once
#include <string>

#include "rounds/CampaignStats.h"

namespace spacetd {

class LevelStatsManager {
 public:
  static constexpr const char* kFileName = "stats.bin";
  /// Bounds for indices no catalogue can check: survival rounds, difficulties, and the campaign
  /// in a scene without its level catalogue.
  static constexpr int kMaxLevels = 100;
  static constexpr int kMaxRounds = 1000;

  static CampaignStats& GetCampaignStats();
  /// This player's result of a campaign round; false when it was not recorded or not written.
  static bool UpdateCampaignRound(int level, int round, const RoundStatPtr& stat);
  /// A leaderboard result of a campaign round, as the round's online best.
  static bool UpdateBestCampaignRound(int level, int round, const RoundStatPtr& stat, bool doSave);
  static bool UpdateSurviveRound(int difficult, int round, const RoundStatPtr& stat);
  static bool UpdateBestSurviveRound(int difficult, int round, const RoundStatPtr& stat, bool doSave);

  /// 1 to 3 stars for the result against the round's best.
  static int GetCampaignStars(int level, int round, const RoundStat& stat);
  static int GetSurviveStars(int difficult, int round, const RoundStat& stat);
  static int GetRoundStars(const RoundStat& stat, const RoundStats& stats);
  /// The score of this device's best of the campaign round; 0 without one.
  static int GetLastBestScores(int level, int round);
  /// Writes the file when it is loaded.
  static bool Save();

  /// The campaign has that level and round (the catalogue decides when the scene has one).
  static bool IsCampaignRound(int level, int round);
  static bool IsSurviveRound(int difficult, int round);

  /// Forgets the loaded file (a new run, in tests).
  static void Reset();

 private:
  static bool Record(LevelStats& level, int round, const RoundStatPtr& stat, bool setLast, bool doSave);
  static CampaignStatsPtr campaignStats;
  static std::string filePath;
};

}  // namespace spacetd
