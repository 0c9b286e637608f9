// Whole-file reads and writes that never leave a half-written file behind.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

/// Steps of a write at which tests can make it fail, to show the old file survives.
enum class EAtomicWriteFault { None, CreateTemp, WriteTemp, SyncTemp, Rename, KeepAside };

class AtomicFile {
 public:
  /// Replaces `path` with `bytes`: a temp file in the same folder is written, flushed to disk and
  /// renamed over the target, then the folder is flushed. On failure the old file is left whole,
  /// the temp file is removed and `error` (when given) says what went wrong.
  static bool Write(const std::string& path, std::string_view bytes, std::string* error = nullptr);

  /// The largest file Read takes unless told otherwise.
  static constexpr size_t kMaxReadBytes = 64u << 20;

  /// The whole file, or nothing when it is missing, not a regular file (a folder, a device, a
  /// pipe: never waited on), bigger than `maxBytes` or cannot be read; `error` (when given) then
  /// says why in plain words.
  static std::optional<std::string> Read(const std::string& path, std::string* error = nullptr,
                                         size_t maxBytes = kMaxReadBytes);

  /// Keeps a file we could not use for someone to look at: renames `path` to the first free of
  /// `path + suffix`, `suffix.1` ... (at most kAsideCopies; beyond that the oldest is dropped and
  /// the rest move down, so the newest is the highest number). `keptAs` gets the name used.
  /// False when nothing was moved; when the file is there but could not be moved, every later
  /// Write to `path` is refused this run, so the unread file is never overwritten.
  static bool MoveAside(const std::string& path, const std::string& suffix = ".bad", std::string* keptAs = nullptr);

  /// Like MoveAside, but the file stays in place and `bytes` (what it held) go to the copy, so a
  /// rewrite of `path` can replace it whole afterwards. False (and `path` refused) on failure.
  static bool CopyAside(const std::string& path, std::string_view bytes, const std::string& suffix = ".bad",
                        std::string* keptAs = nullptr);

  /// How many kept-aside copies of one file are kept at most.
  static constexpr int kAsideCopies = 5;

  /// True when writes to `path` are refused because an unread file there could not be kept aside.
  static bool IsRefused(const std::string& path);

  /// Removes the temp files that killed writes left in `folder`; returns how many.
  static int RemoveStaleTemps(const std::string& folder);

  /// Called after each step of every Write (tests: a child process kills itself there).
  using StepHook = void (*)(EAtomicWriteFault step, const std::string& path);
  static void SetStepHookForTests(StepHook hook) { hook_ = hook; }

  /// Forgets the refused paths (tests, a new data folder).
  static void ResetForTests() { refused_.clear(); }

  /// Makes every following Write fail at `step` (tests only); None turns it off.
  static void SetFaultForTests(EAtomicWriteFault step) { fault_ = step; }

 private:
  static EAtomicWriteFault fault_;
  static StepHook hook_;
  static std::set<std::string> refused_;
};

}  // namespace engine
