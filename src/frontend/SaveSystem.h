// SaveSystem: the save games of the first campaign and survival, kept in memory and in "saves.bin".
#pragma once
#include <string>
#include <vector>

#include "core/PlayerState.h"
#include "frontend/PlayerStateList.h"

namespace spacetd {

/// The whole list lives in memory, and every change rewrites the whole file at once. A write that
/// fails leaves the old file whole and the change in memory, logs why and answers false; the next
/// write that succeeds carries it. A change made before the file was ever read (a run that did not
/// start at the main menu) reads it first, so the rewrite cannot drop the saves already there.
/// Main thread only.
class SaveSystem {
 public:
  static constexpr const char* kFileName = "saves.bin";
  static constexpr const char* kBeforeStart = "Before start";
  static constexpr const char* kAfterFinish = "After finish";

  /// The state written by the latest save in this scene, or the one loaded at the scene's start.
  static PlayerStatePtr lastState;
  /// The save the next first-campaign or survival scene loads at its start; null starts a new game.
  static PlayerStatePtr loadState;
  /// The file's content in memory.
  static PlayerStateList listSaves;
  /// The autosaves of listSaves (the same objects), newest first.
  static std::vector<PlayerStatePtr> listAutoSaves;
  /// The file was read once in this run.
  static bool initiated;

  /// The data folder followed by "/saves.bin".
  static std::string FilePath();

  /// Reads the file the first time in a run; later calls do nothing.
  static void Init();
  /// Reads the file into listSaves and collects its autosaves in file order.
  static void RefreshList();

  /// Autosaves a snapshot of the running game. With an autosave limit, this nickname keeps its
  /// newest `AutosaveLimit` earlier autosaves besides the new one; other nicknames keep all theirs.
  static bool AutoSave(const std::string& saveName, bool roundFinished);
  /// Saves a snapshot under a name, replacing every manual save of that name (of any nickname).
  static bool PlayerSave(const std::string& saveName);
  /// AutoSave and PlayerSave of a snapshot already taken.
  static bool AddAutoSave(const PlayerStatePtr& snapshot, const std::string& saveName, bool roundFinished);
  static bool AddPlayerSave(const PlayerStatePtr& snapshot, const std::string& saveName);

  /// Removes that object (from both lists) and writes the file, even when it was not listed.
  static bool DeleteSave(const PlayerStatePtr& state);
  /// Empties both lists and writes the file.
  static bool ClearSaves();
  /// Removes every save with survival progress; writes only when one was removed.
  static bool DeleteSurviveSaves();
  /// Removes every save of a game begun under `version`; writes only when one was removed.
  static bool DeleteByInitVersion(const std::string& version);
  /// Writes listSaves to the file; false when it could not be written.
  static bool SaveToFile();

  /// Back to the state at program start (a new run, in tests).
  static void Reset();

 private:
  template <class Predicate>
  static bool RemoveWhere(Predicate predicate);
  /// Keeps the newest AutosaveLimit autosaves of the nickname (all of them with no limit).
  static void TrimAutoSaves(const NullableString& nickName);
  static void AddNewest(std::vector<PlayerStatePtr>& states, const PlayerStatePtr& state);
};

}  // namespace spacetd
