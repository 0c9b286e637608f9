// RoundStat.
#include "rounds/RoundStat.h"

#include "rounds/PlayerController.h"

namespace spacetd {

// Builds this player's result, copying Player_ID and NickName as they stand now; later changes to
// them do not reach it.
RoundStat::RoundStat(int killed, float accuracy, float time, int score)
    : device_id(PlayerController::Player_ID),
      nickName(PlayerController::NickName),
      killed(killed),
      accuracy(accuracy),
      time(time),
      score(score) {}

}  // namespace spacetd
