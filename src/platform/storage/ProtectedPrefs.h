// Integer preferences that show when they were edited outside the game (level completions, bans).
#pragma once
#include <string>

namespace engine {

/// Each value in protected.json carries a SipHash-2-4 tag keyed by a random secret made for this
/// install (protected.key in the data folder). A value whose tag does not match is logged and
/// ignored: it reads as missing. Changes are written at once. Main thread only.
class ProtectedPrefs {
 public:
  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue = 0);
  /// Stores and writes the value; false when the write failed (the value still holds for this run
  /// and is written with the next change or at exit).
  static bool SetInt(const std::string& key, int value);
  static void DeleteKey(const std::string& key);

  /// Forgets everything in memory without writing; the next use loads the files again (tests).
  static void Reset();

  static constexpr const char* kFileName = "protected.json";
  static constexpr const char* kSecretFileName = "protected.key";
};

}  // namespace engine
