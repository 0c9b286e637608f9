// Whole-file reads and writes that never leave a half-written file behind.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Steps of a write at which tests can make it fail, to show the old file survives.
enum class EAtomicWriteFault { None, CreateTemp, WriteTemp, SyncTemp, Rename };

class AtomicFile {
 public:
  /// Replaces `path` with `bytes`: a temp file in the same folder is written, flushed to disk and
  /// renamed over the target, then the folder is flushed. On failure the old file is left whole,
  /// the temp file is removed and `error` (when given) says what went wrong.
  static bool Write(const std::string& path, std::string_view bytes, std::string* error = nullptr);

  /// The whole file, or nothing when it is missing, not a regular file or cannot be read.
  static std::optional<std::string> Read(const std::string& path);

  /// Renames `path` to `path + suffix` (or `.1`, `.2`... after the suffix when that is taken),
  /// keeping a file we could not use for someone to look at. False when nothing was moved.
  static bool MoveAside(const std::string& path, const std::string& suffix = ".bad");

  /// Makes every following Write fail at `step` (tests only); None turns it off.
  static void SetFaultForTests(EAtomicWriteFault step) { fault_ = step; }

 private:
  static EAtomicWriteFault fault_;
};

}  // namespace engine
