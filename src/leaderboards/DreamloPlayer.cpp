// Score-board entries.
#include "leaderboards/DreamloPlayer.h"

#include "rounds/PlayerController.h"

namespace spacetd {

// Builds the entries that this player uploads and words the level and round of a listed row. The
// factories take the device id from PlayerController and shift the board key so that one integer
// tells the kinds of entry apart, which DreamloScores relies on when it picks a path format.
DreamloPlayer::DreamloPlayer(int difficultIndex, std::string device_id, std::string nickName, int score)
    : difficultIndex(difficultIndex), device_id(std::move(device_id)), nickName(std::move(nickName)), score(score) {}

DreamloPlayer DreamloPlayer::FromScore(int difficultIndex, int score) {
  return DreamloPlayer(difficultIndex, PlayerController::Player_ID, PlayerController::NickName, score);
}

DreamloPlayer DreamloPlayer::FromLobby(ELobbyMode lobbyMode, const std::string& nickName, int score, int accuracy,
                                       int killed, int savedCrew) {
  // Adding 3 keeps lobby keys clear of the survival keys 0 to 2; lobby mode 4 becomes key 7.
  DreamloPlayer player(static_cast<int>(lobbyMode) + 3, PlayerController::Player_ID, nickName, score);
  player.accuracy = accuracy;
  player.killed = killed;
  player.savedCrew = savedCrew;
  return player;
}

DreamloPlayer DreamloPlayer::FromC2(int code, int round, const std::string& nickName, int score, int accuracy,
                                    int killed, const std::string& modules, const std::string& turrets) {
  DreamloPlayer player(code + 100, PlayerController::Player_ID, nickName, score);
  player.round = round;
  player.accuracy = accuracy;
  player.killed = killed;
  player.modules = modules;
  player.turrets = turrets;
  player.prefix = "a100";
  return player;
}

std::string DreamloPlayer::GetData() const {
  if (round < 0) return "no data";
  // Both figures are stored from 0 and shown from 1: level 2 with round 4 reads "3 - 5", then the
  // date.
  if (difficultIndex < 0) return std::to_string(level + 1) + " - " + std::to_string(round + 1) + " " + date;
  return std::to_string(round + 1) + " " + date;
}

}  // namespace spacetd
