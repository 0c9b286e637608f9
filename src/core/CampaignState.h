// CampaignState: the saved best round results of one first-campaign level.
#pragma once
#include <memory>
#include <vector>

#include "core/RoundScores.h"
#include "core/SaveRecord.h"

namespace spacetd {

class CampaignState {
 public:
  /// The level index, from 0.
  int level = 0;
  /// Kept with the record; nothing sets them.
  bool transitionStarted = false;
  bool transitionFinished = false;
  RecordList<RoundScores> listScores = std::vector<RoundScoresPtr>{};

  /// A deep copy, round records included.
  std::shared_ptr<CampaignState> GetCopy() const;
  /// The first record of that round, or nullptr (also without a list).
  RoundScoresPtr GetRoundScores(int round) const;
  /// Overwrites that round's record, or appends a new one.
  void UpdateScores(int round, int scores, int killed, float accuracy, float time);
};

using CampaignStatePtr = std::shared_ptr<CampaignState>;

}  // namespace spacetd
