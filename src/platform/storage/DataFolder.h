// The folder that holds the player's files: preferences, saves, settings.
#pragma once
#include <string>

namespace engine {

class DataFolder {
 public:
  /// Uses `path` as the data folder (the --data-dir option, tests); an empty path goes back to the default:
  /// $XDG_DATA_HOME/spacetd, else ~/.local/share/spacetd.
  static void SetRoot(const std::string& path) { root_ = path; }

  /// The data folder, created when missing (a failure is logged; writes into it will then fail).
  static std::string Path();

  /// A file inside the data folder.
  static std::string File(const std::string& name) { return Path() + "/" + name; }

  /// Creates `path` and its parents when missing; false (and a log line) when that fails.
  static bool EnsureFolder(const std::string& path);

  /// Takes the data folder for this game (an advisory lock on its "lock" file, held until the
  /// program ends) and removes temp files that killed writes left there. False with `error` in
  /// plain words when another game holds it or the lock cannot be taken. A folder this game
  /// cannot write (a read-only mount, no permission, or one that cannot be made) is no reason to
  /// stop: Lock says once that nothing will be saved and returns true, and ReadOnly() is true.
  static bool Lock(std::string& error);

  /// The locked data folder cannot be written this run.
  static bool ReadOnly() { return readOnly_; }

  /// The name of the lock file inside the data folder.
  static constexpr const char* kLockFileName = "lock";

 private:
  static std::string DefaultRoot();
  static std::string root_;
  static bool readOnly_;
};

}  // namespace engine
