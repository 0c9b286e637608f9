// PlayerStats stand-in.
#include "core/stubs/PlayerStats.h"

#include "core/stubs/LobbyManager.h"

namespace spacetd {

// The cast drops the fraction: 15 points at accuracy 0.5 and multiplier 1 give 37.5 and add 37.
void PlayerStats::AddScores(int scores) {
  Scores += static_cast<int>((2.0f + Accuracy()) * static_cast<float>(scores) * LobbyManager::ScoresMultiplier);
}

}  // namespace spacetd
