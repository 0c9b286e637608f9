// PlayerBugs: a one-off clean-up of old saves, applied once per installation by the main menu.
#pragma once
#include <string>

namespace spacetd {

class PlayerBugs {
 public:
  /// The version the clean-up belongs to; its marker key is "bug_" + version.
  std::string version;
  /// Delete every save.
  bool delSaves = false;
  /// Delete every survival save.
  bool delSurviveSaves = false;
  /// Delete every save of a game begun under `version`.
  bool delInitSaves = false;

  static constexpr const char* kMarkerPrefix = "bug_";

  /// Whether the clean-up was applied on this installation (its marker key exists).
  bool IsActive() const;
  /// Runs the clean-up, then sets its marker to 1. The marker is set even when a write failed:
  /// the change stays in memory for the next write, and running again later could delete saves
  /// made since.
  void Apply() const;
};

}  // namespace spacetd
