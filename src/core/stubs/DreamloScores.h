// DreamloScores, DreamloScore and ERequestStatus: stand-in for the leaderboard client until the
// leaderboards are built. No service is configured, so every request fails as a real one
// without a connection would: the round table and round uploads answer null (a frame later for
// an upload, as a web reply would), total-score uploads are dropped, and a player on the ban
// list gets the log lines and no answer. What was asked is kept for tests.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "rounds/RoundStat.h"

namespace spacetd {

enum class ERequestStatus : uint8_t { Initial = 0, InProcess = 1, Processed = 2, Failed = 3 };

/// One entry of the rounds board.
struct DreamloScore {
  std::string playerId;
  std::string nickName;
  int killed = 0;
  float accuracy = 0;
  float time = 0;
  int score = 0;
  bool isCampaign = true;
  int surviveIndex = 0;
  int level = 0;
  int round = 0;
  /// The entry as a round record, for the statistics file.
  RoundStatPtr GetAsStat() const {
    return std::make_shared<RoundStat>(playerId, nickName, killed, accuracy, time, score);
  }
};

/// The downloaded round table; null after a failed download.
using DreamloTableHandler = engine::Event<const std::vector<DreamloScore>*>;
/// The entry read back after a round upload; null when it was refused or failed.
using DreamloRoundHandler = engine::Event<const DreamloScore*>;

class DreamloScores : public engine::Component {
  ENGINE_COMPONENT(DreamloScores)
 public:
  static constexpr const char* kBannedKey = "IsBanned";

  DreamloTableHandler OnTableUpdated;
  DreamloRoundHandler OnRoundUpdated;
  /// The newest published version; with no service configured it is never raised.
  engine::Event<std::string> OnGetVersion;

  void InitDreamlo(bool isCampaign, int difficultIndex);
  void RequestScoreTable();
  void RequestUpdateRound(const RoundStat& currentRound);
  void UpdateScore(int difficultIndex, int score);

  bool isCampaign() const { return isCampaign_; }
  int difficultIndex() const { return difficultIndex_; }
  bool initiated() const { return initiated_; }
  bool banned() const { return banned_; }
  int tableRequests() const { return tableRequests_; }
  /// Round records and total scores that were handed over for upload.
  const std::vector<RoundStat>& roundUploads() const { return roundUploads_; }
  const std::vector<int>& scoreUploads() const { return scoreUploads_; }

 private:
  engine::Routine AnswerRound();

  bool isCampaign_ = false;
  int difficultIndex_ = 0;
  bool initiated_ = false;
  bool banned_ = false;
  ERequestStatus tableStatus_ = ERequestStatus::Initial;
  int tableRequests_ = 0;
  std::vector<RoundStat> roundUploads_;
  std::vector<int> scoreUploads_;
};

}  // namespace spacetd
