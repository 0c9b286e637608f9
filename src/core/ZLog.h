// ZLog: the game's append-only text log "game.log" in the data folder.
#pragma once
#include <string>

namespace spacetd {

/// One time-stamped line per entry, "[yyyy/MM/dd H:mm:ss] text" in local time, on disk as soon as
/// it is written. The file is opened on the first entry of a run, which logs "Starting logging"
/// first, and stays open for the rest of the run. Main thread only.
class ZLog {
 public:
  static constexpr const char* kFileName = "game.log";

  static void Write(const std::string& text);
  /// The data folder followed by "/game.log".
  static std::string FilePath();
  /// Closes the file; the next entry opens it again as a new run would (tests).
  static void Reset();

 private:
  static void WriteLine(const std::string& text);
  static int fd_;
};

}  // namespace spacetd
