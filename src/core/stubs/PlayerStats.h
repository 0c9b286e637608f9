// PlayerStats: the counters of one shooter's statistics record that weapons and projectiles
// write. The match statistics (names, colours, byte records) replace this stand-in.
#pragma once

namespace spacetd {

class PlayerStats {
 public:
  int shots = 0;
  int ammoHits = 0;
  float laserHits = 0;
  int kills = 0;
  int Scores = 0;

  /// (laser hits + hits) / shots; 0 without shots.
  float Accuracy() const { return shots > 0 ? (laserHits + static_cast<float>(ammoHits)) / static_cast<float>(shots) : 0.0f; }
  /// A kill's score, weighted by (2 + accuracy) and the match's score multiplier.
  void AddScores(int scores);
};

}  // namespace spacetd
