// LevelStatsManager.
#include "rounds/LevelStatsManager.h"

#include "rounds/DynamicSpawner.h"
#include "platform/engine/Log.h"
#include "platform/storage/DataFolder.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"

namespace spacetd {

// Keeps one statistics object in static memory and answers all recording and rating calls from it.
// GetCampaignStats loads it on first use. Updates check their indices first, then Record hands the
// result to the round's records and saves if asked. The queries make the same check before their
// lookup, because looking up a round appends empty records up to its index.
CampaignStatsPtr LevelStatsManager::campaignStats;
// Set together with campaignStats, so whenever statistics are loaded, Save has a path.
std::string LevelStatsManager::filePath;

namespace {

bool InRange(int value, int bound) { return value >= 0 && value < bound; }

}  // namespace

CampaignStats& LevelStatsManager::GetCampaignStats() {
  if (!campaignStats) {
    filePath = engine::DataFolder::File(kFileName);
    campaignStats = CampaignStats::Load(filePath);
  }
  return *campaignStats;
}

void LevelStatsManager::Reset() {
  // Changes that were not saved are dropped; the next GetCampaignStats reads the file again.
  campaignStats.reset();
  filePath.clear();
}

bool LevelStatsManager::Save() {
  // False can therefore mean that nothing was loaded yet, not just that writing failed.
  if (!campaignStats) return false;
  return campaignStats->Save(filePath);
}

// [SECTION] Which indices exist

bool LevelStatsManager::IsCampaignRound(int level, int round) {
  // With a catalogue, the level's own maxRounds is the bound: 3 rounds allow indices 0 to 2, and
  // an unknown level allows none. The fixed bounds serve only without a catalogue.
  if (LevelLibrary* library = LevelLibrary::Instance()) {
    LevelProfile* profile = library->GetLevel(level);
    return profile && InRange(round, profile->maxRounds);
  }
  return InRange(level, kMaxLevels) && InRange(round, kMaxRounds);
}

bool LevelStatsManager::IsSurviveRound(int difficult, int round) {
  // An empty profile list would refuse every difficulty, so the fixed bound stands in for it.
  int difficulties = DynamicSpawner::profiles.empty() ? kMaxLevels : static_cast<int>(DynamicSpawner::profiles.size());
  return InRange(difficult, difficulties) && InRange(round, kMaxRounds);
}

// [SECTION] Recording

bool LevelStatsManager::Record(LevelStats& level, int round, const RoundStatPtr& stat, bool setLast, bool doSave) {
  // The lookup grows the list up to this round, so callers must have checked the index before.
  level.GetRoundStats(round).CheckAndUpdate(stat, setLast);
  // Without doSave the result is true although nothing was written. A caller can record a batch
  // this way and call Save once at the end.
  return !doSave || Save();
}

bool LevelStatsManager::UpdateCampaignRound(int level, int round, const RoundStatPtr& stat) {
  if (!IsCampaignRound(level, round)) return false;
  return Record(GetCampaignStats().GetLevelStats(level), round, stat, true, true);
}

bool LevelStatsManager::UpdateBestCampaignRound(int level, int round, const RoundStatPtr& stat, bool doSave) {
  if (!IsCampaignRound(level, round)) {
    engine::Log::Warning("Ignored an online best for level " + std::to_string(level) + ", round " +
                         std::to_string(round) + ": the campaign has no such round");
    return false;
  }
  return Record(GetCampaignStats().GetLevelStats(level), round, stat, false, doSave);
}

bool LevelStatsManager::UpdateSurviveRound(int difficult, int round, const RoundStatPtr& stat) {
  if (!IsSurviveRound(difficult, round)) return false;
  return Record(GetCampaignStats().GetSurviveLevel(difficult), round, stat, true, true);
}

bool LevelStatsManager::UpdateBestSurviveRound(int difficult, int round, const RoundStatPtr& stat, bool doSave) {
  if (!IsSurviveRound(difficult, round)) {
    engine::Log::Warning("Ignored an online best for survival difficulty " + std::to_string(difficult) + ", round " +
                         std::to_string(round) + ": out of range");
    return false;
  }
  return Record(GetCampaignStats().GetSurviveLevel(difficult), round, stat, false, doSave);
}

// [SECTION] Stars

int LevelStatsManager::GetRoundStars(const RoundStat& stat, const RoundStats& stats) {
  // With no best score, or one below 1, there is nothing to compare with and the result earns full
  // stars. This also keeps zero out of the division below.
  if (!stats.best || stats.best->score < 1) return 3;
  // Both scores are converted first, as integer division would cut 850 / 1000 to 0. Here it gives
  // 0.85, which earns two stars.
  float ratio = static_cast<float>(stat.score) / static_cast<float>(stats.best->score);
  if (ratio >= 0.9f) return 3;
  if (ratio >= 0.8f) return 2;
  return 1;
}

int LevelStatsManager::GetCampaignStars(int level, int round, const RoundStat& stat) {
  // An unknown round is rated against an empty record, so asking for stars does not add rounds to
  // the history.
  if (!IsCampaignRound(level, round)) return GetRoundStars(stat, RoundStats());
  return GetRoundStars(stat, GetCampaignStats().GetLevelStats(level).GetRoundStats(round));
}

int LevelStatsManager::GetSurviveStars(int difficult, int round, const RoundStat& stat) {
  if (!IsSurviveRound(difficult, round)) return GetRoundStars(stat, RoundStats());
  return GetRoundStars(stat, GetCampaignStats().GetSurviveLevel(difficult).GetRoundStats(round));
}

int LevelStatsManager::GetLastBestScores(int level, int round) {
  if (!IsCampaignRound(level, round)) return 0;
  const RoundStats& stats = GetCampaignStats().GetLevelStats(level).GetRoundStats(round);
  // Reads myBest, while the stars are measured against best, so the two can refer to different
  // scores.
  return stats.myBest ? stats.myBest->score : 0;
}

}  // namespace spacetd
