// BoardStore: the boards of the local board server in one SQLite file. Each board has a public
// (read) and a private (write) code; each entry is name, score, seconds, text and the date it was
// stored. One entry per name: a new score replaces a lower one only. Every change is committed
// before its request is answered, so nothing is lost when the server stops.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace boards {

struct BoardCodes {
  std::string name;
  std::string publicCode;
  std::string privateCode;
};

class BoardStore {
 public:
  /// Entries kept per board: the best ones by score, then by seconds.
  static constexpr int kDefaultCapacity = 5000;

  BoardStore() = default;
  ~BoardStore();
  BoardStore(const BoardStore&) = delete;
  BoardStore& operator=(const BoardStore&) = delete;

  /// Opens (creating when missing) the database; false with the reason in `error`.
  bool Open(const std::string& path, std::string& error);
  /// Makes every named board that does not exist yet, with fresh random codes.
  bool EnsureBoards(const std::vector<std::string>& names, std::string& error);
  std::vector<BoardCodes> Boards();

  /// The board of a read code or of a write code; none for an unknown code.
  std::optional<int64_t> FindByPublic(const std::string& code);
  std::optional<int64_t> FindByPrivate(const std::string& code);

  /// Stores the entry unless the name already holds an equal or higher score.
  bool Add(int64_t board, const std::string& name, int score, int seconds, const std::string& text);
  /// The board as reply lines "name|score|seconds|text|date|position", best first.
  std::string Pipe(int64_t board);
  /// One entry's line; empty when there is none.
  std::string Get(int64_t board, const std::string& name);

  void SetCapacity(int capacity) { capacity_ = capacity; }

 private:
  bool Exec(const char* sql, std::string& error);
  std::optional<int64_t> FindBy(const char* column, const std::string& code);

  sqlite3* db_ = nullptr;
  int capacity_ = kDefaultCapacity;
  // One connection for every server thread.
  std::mutex mutex_;
};

/// A random text of `length` characters from `alphabet`.
std::string RandomCode(size_t length, const std::string& alphabet);

}  // namespace boards
