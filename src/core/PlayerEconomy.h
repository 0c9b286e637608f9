// PlayerEconomy: the economy and score state of the whole run, which every mode reads and writes:
// credits and crystals, the total and round score, the round's earnings and gold multiplier,
// the round's shot, hit and kill counters, and who plays (nickname, player id, the first game
// version, the unlock notices). These outlive scene changes; each mode sets its starting amounts.
// The scene hubs hold them under these names (PlayerController::Credits is this Credits).
#pragma once
#include <memory>
#include <string>

namespace spacetd {

class Notifier;

struct PlayerEconomy {
  static constexpr const char* kDefaultNickName = "Commander";

  static inline int Credits = 0;
  static inline int Crystals = 0;
  static inline int Scores = 0;       ///< total score of the game
  static inline int RoundScores = 0;  ///< score of the current round
  static inline int RoundCredits = 0;
  static inline int RoundCrystals = 0;
  static inline int GoldMultiplier = 1;
  static inline float RoundStartTime = 0;
  static inline int ShipsDestroyed = 0;  ///< enemy ships killed this round
  static inline int AmmoShots = 0;       ///< shots fired this round
  static inline int AmmoHits = 0;        ///< player projectiles that hit this round
  static inline float LaserHits = 0;     ///< laser hit credit this round
  static inline std::string NickName = kDefaultNickName;
  static inline std::string DefaultNickName = kDefaultNickName;
  static inline std::string Player_ID;
  static inline std::string firstVersion;
  static inline std::shared_ptr<Notifier> notifier;
  static inline bool DevNotify = false;

  /// (laser hits + hits) / shots; 0 without shots.
  static float Accuracy() {
    if (AmmoShots <= 0) return 0;
    return (LaserHits + static_cast<float>(AmmoHits)) / static_cast<float>(AmmoShots);
  }
};

}  // namespace spacetd
