// The player's preference store: typed int, float and string values by key, kept in prefs.json.
#pragma once
#include <string>

namespace engine {

/// Values are typed: a key holds one int, float or string, and reading it as another type gives
/// the default. Changes are written by the next Flush (the host calls it every frame), by Save, and
/// at exit. Main thread only.
class PlayerPrefs {
 public:
  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  /// Writes pending changes now; false when the write failed (the changes stay pending).
  static bool Save();
  /// Writes pending changes, at most once per call.
  static void Flush();

  /// Reads prefs.json from the data folder now, dropping unsaved changes.
  static void Load();
  /// Forgets everything in memory without writing; the next use loads the file again (a new run, in tests).
  static void Reset();

  static constexpr const char* kFileName = "prefs.json";
};

}  // namespace engine
