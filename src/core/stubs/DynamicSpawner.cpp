// Statics of the survival director's stand-in.
#include "core/stubs/DynamicSpawner.h"

#include "core/PlayerController.h"
#include "leaderboards/DreamloScores.h"

namespace spacetd {

ERoundState DynamicSpawner::RoundState = ERoundState::New;
std::shared_ptr<SurvivalProfile> DynamicSpawner::selectedProfile;
std::vector<SurvivalProfile> DynamicSpawner::profiles;
int DynamicSpawner::lastUpdatedScore = 0;

void DynamicSpawner::UpdateScores(DreamloScores& client) {
  // If 500 was sent last and the total is still 500, the board is requested; at 650 the full 650
  // is sent, not the difference.
  if (!selectedProfile || PlayerController::Scores == lastUpdatedScore) {
    client.RequestGlobalScores(true);
    return;
  }
  client.UpdateScore(ProfileIndex(selectedProfile->name), PlayerController::Scores);
  // Moves on right after the hand-over, without checking whether the upload succeeded.
  lastUpdatedScore = PlayerController::Scores;
}

}  // namespace spacetd
