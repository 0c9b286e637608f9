// CampaignState: copies and round records.
#include "core/CampaignState.h"

namespace spacetd {

// Holds one level's round records as shared pointers in an optional list. GetRoundScores hands out
// the record itself, not a copy, and UpdateScores writes through it; GetCopy is the way to get
// records that later updates leave alone.
std::shared_ptr<CampaignState> CampaignState::GetCopy() const {
  auto copy = std::make_shared<CampaignState>(*this);
  if (listScores) {
    // The copy constructor duplicated only the pointers, so each record is replaced by its own
    // copy here; null entries stay null.
    for (RoundScoresPtr& scores : *copy->listScores) {
      if (scores) scores = scores->GetCopy();
    }
  }
  return copy;
}

RoundScoresPtr CampaignState::GetRoundScores(int round) const {
  if (!listScores) return nullptr;
  for (const RoundScoresPtr& scores : *listScores) {
    if (scores && scores->round == round) return scores;
  }
  return nullptr;
}

void CampaignState::UpdateScores(int round, int scores, int killed, float accuracy, float time) {
  // The new result replaces the old one without any comparison, and everyone holding this record
  // sees the change.
  if (RoundScoresPtr existing = GetRoundScores(round)) {
    *existing = RoundScores(round, scores, killed, accuracy, time);
    return;
  }
  if (!listScores) listScores.emplace();
  listScores->push_back(RoundScores::Create(round, scores, killed, accuracy, time));
}

}  // namespace spacetd
