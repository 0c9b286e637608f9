// RoundStat: stand-in for one round result of the round statistics file.
#pragma once

namespace spacetd {

struct RoundStat {
  int score = 0;
  int killed = 0;
  float accuracy = 0;
  float time = 0;
};

}  // namespace spacetd
