// LevelData: stand-in for the first campaign's level list until the levels land.
#pragma once

namespace spacetd {

class LevelData {
 public:
  /// Rounds of a level when the level list does not say.
  static constexpr int kDefaultMaxRounds = 5;
  static int MaxRounds(int levelIndex) {
    (void)levelIndex;
    return kDefaultMaxRounds;
  }
  static void MarkCompleted(int levelIndex) { (void)levelIndex; }
};

}  // namespace spacetd
