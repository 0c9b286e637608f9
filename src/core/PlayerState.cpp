// PlayerState: copies of the per-level records.
#include "core/PlayerState.h"

namespace spacetd {

RecordList<CampaignState> PlayerState::GetCampaignCopy(const RecordList<CampaignState>& states) {
  if (!states) return std::nullopt;
  std::vector<CampaignStatePtr> copy;
  copy.reserve(states->size());
  for (const CampaignStatePtr& state : *states) copy.push_back(state ? state->GetCopy() : nullptr);
  return copy;
}

}  // namespace spacetd
