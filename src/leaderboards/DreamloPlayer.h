// DreamloPlayer: one score-board entry as the game writes and reads it. The service knows four
// fields (name, score, seconds, text); the board key, device id, nickname and the per-game
// figures are packed into them (see DreamloScores).
#pragma once
#include <string>

#include "core/ELobbyMode.h"
#include "leaderboards/EGameModes.h"

namespace spacetd {

struct DreamloPlayer {
  /// -1 first campaign; 0, 1, 2 survival difficulty; lobby mode + 3 multiplayer (7 the co-op
  /// voyage); second-campaign code + 100.
  int difficultIndex = 0;
  std::string device_id;
  std::string nickName;
  int score = 0;
  int level = 0;
  /// 0-based; -1 when not given.
  int round = -1;
  int savedCrew = 0;
  /// Whole percent.
  int accuracy = 0;
  int killed = 0;
  std::string date;
  /// Second campaign: one character per module and per mounted turret.
  std::string modules;
  std::string turrets;
  /// "a100" for second-campaign entries, else empty.
  std::string prefix;
  /// The mode whose board list the entry was loaded into.
  EGameModes mode = EGameModes::None;

  DreamloPlayer() = default;
  /// Everything given.
  DreamloPlayer(int difficultIndex, std::string device_id, std::string nickName, int score);

  /// This player's campaign or survival entry: id and nickname from the scene hub.
  static DreamloPlayer FromScore(int difficultIndex, int score);
  /// This player's multiplayer entry.
  static DreamloPlayer FromLobby(ELobbyMode lobbyMode, const std::string& nickName, int score, int accuracy, int killed,
                                 int savedCrew);
  /// This player's second-campaign entry.
  static DreamloPlayer FromC2(int code, int round, const std::string& nickName, int score, int accuracy, int killed,
                              const std::string& modules, const std::string& turrets);

  /// The level and round of a row: "no data" without a round.
  std::string GetData() const;
};

}  // namespace spacetd
