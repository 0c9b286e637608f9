// BoardStore: the boards of the local board server in one SQLite file. Each board has a public
// (read) and a private (write) code; each entry is name, score, seconds, text and the date it was
// stored. One entry per name: a new score replaces a lower one only. Every change is committed
// before its request is answered, so nothing is lost when the server stops.
//
// Writes go through one connection; adds that arrive while a commit runs wait for the next one
// and share it (one disk flush for many adds). Reads run on connections of their own, side by
// side with the writes.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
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

  BoardStore();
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
  /// The board called `name`; none when there is none.
  std::optional<int64_t> FindByName(const std::string& name);
  /// The name of board `board`; empty for an unknown one.
  std::string NameOf(int64_t board);

  /// Stores the entry unless the name already holds an equal or higher score; true once the
  /// change (or the lack of one) is committed.
  bool Add(int64_t board, const std::string& name, int score, int seconds, const std::string& text);
  /// Takes the name's entry off the board; true when it is committed (also when there was none).
  bool Remove(int64_t board, const std::string& name);
  /// The board as reply lines "name|score|seconds|text|date|position", best first.
  std::string Pipe(int64_t board);
  /// One entry's line; empty when there is none.
  std::string Get(int64_t board, const std::string& name);

  void SetCapacity(int capacity);

 private:
  struct Write;
  class Connection;

  bool Exec(sqlite3* db, const char* sql, std::string& error);
  /// The id the one-column query `sql` finds for `value`.
  std::optional<int64_t> FindBy(const char* sql, const std::string& value);
  /// Queues a write and waits until a commit holding it has finished.
  bool Commit(std::shared_ptr<Write> write);
  /// Runs one write inside the open transaction; false when SQLite refused it.
  bool Apply(const Write& write);
  /// Runs the queued writes in one transaction.
  void CommitBatch(const std::deque<std::shared_ptr<Write>>& batch);
  /// Counts every board's entries; SQLite's count of commits by other connections.
  void CountEntries();
  int64_t DataVersion();
  std::unique_ptr<Connection> TakeReader();
  void GiveBack(std::unique_ptr<Connection> reader);

  std::string path_;
  std::unique_ptr<Connection> writer_;
  int capacity_ = kDefaultCapacity;
  // The write connection, the entry counts and the board names: taken by the thread that commits.
  std::mutex writeMutex_;
  std::map<int64_t, int64_t> counts_;
  int64_t dataVersion_ = 0;
  // Writes waiting for the next commit, and whether a thread is committing now.
  std::mutex queueMutex_;
  std::condition_variable committed_;
  std::deque<std::shared_ptr<Write>> queue_;
  bool committing_ = false;
  // Read connections not in use.
  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Connection>> readers_;
};

/// A random text of `length` characters from `alphabet`.
std::string RandomCode(size_t length, const std::string& alphabet);

}  // namespace boards
