// DreamloScore: one entry of the rounds board, the best record of one round worldwide.
#pragma once
#include <string>

#include "rounds/RoundStat.h"

namespace spacetd {

struct DreamloScore {
  std::string device_id;
  std::string nickName;
  int killed = 0;
  /// A fraction; the board keeps whole percent.
  float accuracy = 0;
  /// Whole seconds.
  float time = 0;
  int score = 0;
  bool isCampaign = false;
  /// Survival difficulty of the key (0 for campaign keys).
  int surviveIndex = 0;
  /// Campaign level of the key (0 for survival keys).
  int level = 0;
  int round = 0;

  /// The entry as a round record of the statistics file.
  RoundStatPtr GetAsStat() const {
    return std::make_shared<RoundStat>(device_id, nickName, killed, accuracy, time, score);
  }
};

}  // namespace spacetd
