// The leaderboard client's stand-in.
#include "core/stubs/DreamloScores.h"

#include "platform/engine/Log.h"
#include "platform/storage/ProtectedPrefs.h"

namespace spacetd {

void DreamloScores::InitDreamlo(bool isCampaign, int difficultIndex) {
  isCampaign_ = isCampaign;
  difficultIndex_ = difficultIndex;
  initiated_ = true;
  tableStatus_ = ERequestStatus::Initial;
  // The mere presence of the key means banned, whatever its value. It is read here and kept, so a
  // later change counts after the next InitDreamlo.
  banned_ = engine::ProtectedPrefs::HasKey(kBannedKey);
}

void DreamloScores::RequestScoreTable() {
  ++tableRequests_;
  if (tableStatus_ == ERequestStatus::InProcess) return;
  // No service to download from: the table is processed as a failed download.
  tableStatus_ = ERequestStatus::Processed;
  // Raised inside the call, so handlers must be subscribed before the request.
  OnTableUpdated.Invoke(nullptr);
}

void DreamloScores::RequestUpdateRound(const RoundStat& currentRound) {
  // A banned player gets no OnRoundUpdated, so callers must not depend on an answer.
  if (banned_) {
    engine::Log::Info("Cant update round stats - banned");
    return;
  }
  roundUploads_.push_back(currentRound);
  StartRoutine(AnswerRound());
}

engine::Routine DreamloScores::AnswerRound() {
  // Lets the caller return first, so a handler added right after the request still gets the
  // answer.
  co_await engine::Wait::NextFrame();
  OnRoundUpdated.Invoke(nullptr);
}

void DreamloScores::UpdateScore(int difficultIndex, int score) {
  (void)difficultIndex;
  // A zero total is dropped before the ban check and so isn't logged.
  if (score == 0) return;
  if (banned_) {
    engine::Log::Info("Cant update score - banned");
    return;
  }
  scoreUploads_.push_back(score);
}

}  // namespace spacetd
