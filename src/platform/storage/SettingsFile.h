// SettingsFile: the deployment settings files in the data folder (boards.json, pages.json). Each
// is a small JSON object written by whoever packages the game; a missing, unreadable or damaged
// file leaves its settings off with one line saying why, and one bad field is dropped on its own.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/storage/DataFolder.h"

namespace engine {

class SettingsFile {
 public:
  /// The JSON object in `path` (named `fileName` in messages), read whole when it is at most
  /// `maxBytes`; nothing, with the reason in `error`, when it is missing, unreadable, too big or
  /// not a JSON object.
  static std::optional<nlohmann::json> ReadObject(const std::string& path, const std::string& fileName,
                                                  size_t maxBytes, std::string& error);
};

/// The settings of one file, read from the data folder the first time they are asked for.
/// `Settings` provides `kFileName`, `ReadFile(path, error)` and `Missing(error)` (what to log when
/// the file gives no settings).
template <class Settings>
class SettingsSlot {
 public:
  static const Settings& Current() {
    if (!State().loaded) Load();
    return State().settings;
  }
  static void Load() {
    Loaded& state = State();
    state.loaded = true;
    state.settings = Settings();
    std::string error;
    if (auto settings = Settings::ReadFile(DataFolder::File(Settings::kFileName), error))
      state.settings = *settings;
    else
      Settings::Missing(error);
  }
  static void Set(const Settings& settings) {
    State().settings = settings;
    State().loaded = true;
  }
  static void Reset() {
    State().settings = Settings();
    State().loaded = false;
  }

 private:
  struct Loaded {
    Settings settings;
    bool loaded = false;
  };
  static Loaded& State() {
    static Loaded state;
    return state;
  }
};

}  // namespace engine
