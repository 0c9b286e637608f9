// GameOverWindow: the match results on every peer: victory or defeat, and one row per player
// and bot, highest score first. GameOverPlayer is one row (also a top-100 board row).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "leaderboards/DreamloPlayer.h"
#include "multiplayer/MatchStats.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace spacetd {

class GameOverPlayer : public engine::Component {
  ENGINE_COMPONENT(GameOverPlayer)
 public:
  engine::Ref<engine::GameObject> objFlash;
  engine::Ref<engine::Text> textNumber, textPlayer, textAccuracy, textKills, textScores;
  /// The line's counted shots and hits (ammunition and laser), behind its accuracy.
  int shots = 0;
  float hits = 0;

  /// A results row of a match line; highlighted for the local player's own line.
  void Init(int number, const MatchStats& record, int localActor);
  /// A board row.
  void Init(int number, const DreamloPlayer& entry, bool isPlayer, bool isMultiplayer);
};

class GameOverWindow : public engine::Component {
  ENGINE_COMPONENT(GameOverWindow)
 public:
  engine::Ref<engine::Text> textTitle;
  engine::Ref<engine::GameObject> content, teamTemplate;
  engine::Ref<GameOverPlayer> playerTemplate;
  std::vector<engine::Ref<GameOverPlayer>> rows;
  bool victory = false;

  /// Hands a won co-op voyage's entry to the boards; the hub's leaderboard client unless a test
  /// sets its own.
  static std::function<void(const DreamloPlayer&)> upload;
  /// Crew saved by the voyage's rescue, for the co-op entry.
  static int savedCrew;

  void Victory() { Open(true); }
  void Defeat() { Open(false); }
  /// Players' and bots' lines, highest score first.
  static std::vector<const MatchStats*> SortedResults(const std::vector<MatchStats>& players,
                                                      const std::vector<MatchStats>& bots);
  /// One line per row, "1. Name 120 7 50%", as a headless run prints the results.
  std::string Describe() const;

 private:
  void Open(bool won);
};

}  // namespace spacetd
