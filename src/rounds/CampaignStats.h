// CampaignStats: the root of the round statistics file "stats.bin": the round records of every
// campaign level and every survival difficulty. The file is the object graph in MS-NRBF, the
// classes named without a namespace in the game's library, lists as .NET generic lists, and a
// record kept in two places (a best that is also the last) written once and referenced.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "rounds/LevelStats.h"

namespace spacetd {

class CampaignStats {
 public:
  std::vector<LevelStatsPtr> levelList;
  std::vector<LevelStatsPtr> surviveList;

  /// The entry at the index, first appending empty ones until the list is long enough.
  LevelStats& GetLevelStats(int level);
  LevelStats& GetSurviveLevel(int difficult);

  /// The file's graph; a missing, unreadable or foreign file gives an empty history (logged).
  static std::shared_ptr<CampaignStats> Load(const std::string& path);
  /// Replaces the file atomically; false (logged) when it could not be written.
  bool Save(const std::string& path) const;
};

using CampaignStatsPtr = std::shared_ptr<CampaignStats>;

}  // namespace spacetd
