// DreamloScores: stand-in for the leaderboard client, which the scene hub initialises at start-up.
// Offline it holds its settings and never raises a result.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class DreamloScores : public engine::Component {
  ENGINE_COMPONENT(DreamloScores)
 public:
  void InitDreamlo(bool isCampaign, int difficultIndex) {
    isCampaign_ = isCampaign;
    difficultIndex_ = difficultIndex;
    initiated_ = true;
  }
  void RequestScoreTable() { ++tableRequests_; }

  bool isCampaign() const { return isCampaign_; }
  int difficultIndex() const { return difficultIndex_; }
  bool initiated() const { return initiated_; }
  int tableRequests() const { return tableRequests_; }

 private:
  bool isCampaign_ = false;
  int difficultIndex_ = 0;
  bool initiated_ = false;
  int tableRequests_ = 0;
};

}  // namespace spacetd
