// DreamloLoader: re-creates board entries on the leaderboard service from a saved copy of board
// replies (a text resource, "backup" unless told otherwise), for example after a board was
// reset. Each saved line becomes an add request; the lines that start with a chosen prefix are
// sent to a chosen board one after another, and each reply is logged with the progress.
#pragma once
#include <string>
#include <vector>

namespace spacetd {

class DreamloLoader {
 public:
  std::string filename = "backup";
  /// The service's board interface, as in the game's settings.
  std::string dreamloURL;
  /// Lines read, converted to add paths, in file order.
  std::vector<std::string> list;

  /// Reads the resource and converts its lines; a missing resource gives no lines.
  void ReadTxt();
  /// One saved line as an add path: its last `count` fields dropped, the nickname's field
  /// escaped, the rest joined with "/".
  static std::string RemoveLastColumns(const std::string& line, int count);
  /// Sends the converted lines that start with `prefix` to the board of the write code `key`,
  /// one at a time; returns how many requests failed.
  int Upload(const std::string& key, const std::string& prefix, double timeoutSeconds = 10);
  /// "25%": a line's place among `total`.
  static std::string Progress(size_t index, size_t total);
};

}  // namespace spacetd
