// RoundStat: one round result of the round statistics file: who made it, ships destroyed,
// accuracy, round time and score.
#pragma once
#include <memory>

#include "core/SaveRecord.h"

namespace spacetd {

class RoundStat {
 public:
  /// The player id of the device that made the result.
  NullableString device_id;
  NullableString nickName;
  int killed = 0;
  float accuracy = 0;
  float time = 0;  ///< seconds
  int score = 0;

  RoundStat() = default;
  /// This player's result: the id and nickname come from the scene hub's statics.
  RoundStat(int killed, float accuracy, float time, int score);
  /// A result of anybody, as the leaderboard gives it.
  RoundStat(NullableString device_id, NullableString nickName, int killed, float accuracy, float time, int score)
      : device_id(std::move(device_id)), nickName(std::move(nickName)), killed(killed), accuracy(accuracy), time(time),
        score(score) {}
};

using RoundStatPtr = std::shared_ptr<RoundStat>;

}  // namespace spacetd
