// The game modes, as the leaderboards and the top-100 window tell them apart.
#pragma once
#include <cstdint>

namespace spacetd {

enum class EGameModes : int {
  None = 0,
  Campaign = 1,
  SurviveEasy = 2,
  SurviveMedium = 3,
  SurviveHard = 4,
  WarpGates_2 = 5,
  WarpGates_3 = 6,
  StationFight = 7,
  RuzeRidiva = 8,
  Campaign2 = 9,
  Demo2 = 10,
};

/// The state of one leaderboard request.
enum class ERequestStatus : uint8_t { Initial = 0, InProcess = 1, Processed = 2, Failed = 3 };

}  // namespace spacetd
