// RoundScores: the best result of one first-campaign round.
#pragma once
#include <memory>

namespace spacetd {

// Plain value record with no checks: the defaults describe a round with no result yet, and the two
// factories hand out shared records.
class RoundScores {
 public:
  int round = 0;
  int scores = 0;
  int killed = 0;
  float accuracy = 0.0f;
  float time = 0.0f;

  RoundScores() = default;
  RoundScores(int round, int scores, int killed, float accuracy, float time)
      : round(round), scores(scores), killed(killed), accuracy(accuracy), time(time) {}

  static std::shared_ptr<RoundScores> Create(int round, int scores, int killed, float accuracy, float time) {
    return std::make_shared<RoundScores>(round, scores, killed, accuracy, time);
  }
  // Makes a separate record, so changing the copy leaves the one held elsewhere untouched.
  std::shared_ptr<RoundScores> GetCopy() const { return std::make_shared<RoundScores>(*this); }
};

using RoundScoresPtr = std::shared_ptr<RoundScores>;

}  // namespace spacetd
