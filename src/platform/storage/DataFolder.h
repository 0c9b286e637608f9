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

 private:
  static std::string DefaultRoot();
  static std::string root_;
};

}  // namespace engine
