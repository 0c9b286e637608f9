// The board server's SQLite store. Every statement is prepared with bound values: names and
// texts from requests never become SQL.
#include "BoardStore.h"

#include <sqlite3.h>

#include <ctime>
#include <random>

namespace boards {

// One SQLite connection and the statements prepared on it, kept for reuse.
class BoardStore::Connection {
 public:
  explicit Connection(sqlite3* db) : db_(db) {}
  // Statements are finalized before the close: `sqlite3_close` refuses to close a connection that
  // still has some.
  ~Connection() {
    for (auto& [sql, statement] : prepared_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  // A copy would finalize the same statements and close the same connection twice.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* db() const { return db_; }
  // Prepares a text on its first use and hands out the same statement afterwards. A failure gives
  // null and is not kept, so the next use tries again. As there is one statement for each text,
  // two uses of the same text must not overlap on one connection.
  sqlite3_stmt* Prepare(const char* sql) {
    auto it = prepared_.find(sql);
    if (it != prepared_.end()) return it->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) return nullptr;
    return prepared_[sql] = statement;
  }

 private:
  sqlite3* db_;
  // Keyed by the text's address: every statement is a literal of this file.
  std::map<const char*, sqlite3_stmt*> prepared_;
};

namespace {

// One use of a prepared statement, reset for the next use however the function ends.
class Statement {
 public:
  // A failed prepare leaves the statement null; Bind then does nothing and Step and Run return
  // false, so callers can chain calls and test only the last result.
  template <class C>
  Statement(C& connection, const char* sql) : statement_(connection.Prepare(sql)) {}
  // The reset ends the read that an unfinished select holds open. It must happen before the
  // connection goes back to the pool, which is why callers keep their Statement in an inner block
  // that closes before GiveBack.
  ~Statement() {
    if (!statement_) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return statement_ != nullptr; }
  // Indexes count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as the
  // result of Now() may be bound.
  Statement& Bind(int index, const std::string& text) {
    if (statement_) sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int index, int64_t value) {
    if (statement_) sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  // False means the end of the rows or an error; the two are not told apart.
  bool Step() { return statement_ && sqlite3_step(statement_) == SQLITE_ROW; }
  // For statements run for their effect: one step completes them, and a returned row also counts
  // as success.
  bool Run() {
    if (!statement_) return false;
    int rc = sqlite3_step(statement_);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }
  // Valid only after a Step that returned true. The text is fetched before its length, since the
  // fetch may convert the value and change its size; a NULL column reads as "".
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : "";
  }
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }

 private:
  sqlite3_stmt* statement_;
};

// The time is UTC, in 19 characters. `gmtime_r` fills a local struct, so threads do not share a
// buffer.
std::string Now() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

// Expects the column order name, score, seconds, text, date, which kPipe and kGet share. The
// position is not a column; the caller counts it from 0.
void AppendLine(std::string& out, const Statement& row, int64_t position) {
  out += row.Text(0);
  out += '|';
  out += std::to_string(row.Int(1));
  out += '|';
  out += std::to_string(row.Int(2));
  out += '|';
  out += row.Text(3);
  out += '|';
  out += row.Text(4);
  out += '|';
  out += std::to_string(position);
  out += '\n';
}

// The board's order: score, then seconds, then name. The index walks it in either direction.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS boards (id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL,"
    " public_code TEXT UNIQUE NOT NULL, private_code TEXT UNIQUE NOT NULL);"
    "CREATE TABLE IF NOT EXISTS entries (board INTEGER NOT NULL REFERENCES boards(id), name TEXT NOT NULL,"
    " score INTEGER NOT NULL, seconds INTEGER NOT NULL, text TEXT NOT NULL, date TEXT NOT NULL,"
    " PRIMARY KEY (board, name));"
    "DROP INDEX IF EXISTS entries_order;"
    "CREATE INDEX IF NOT EXISTS entries_rank ON entries (board, score DESC, seconds ASC, name ASC);";

constexpr const char* kExists = "SELECT 1 FROM entries WHERE board = ? AND name = ?";
// The WHERE at the end lets only a higher score replace a row. With 100 stored, a new 100 in fewer
// seconds changes nothing, and neither do its text and date; the statement still succeeds.
constexpr const char* kUpsert =
    "INSERT INTO entries (board, name, score, seconds, text, date) VALUES (?, ?, ?, ?, ?, ?)"
    " ON CONFLICT (board, name) DO UPDATE SET score = excluded.score, seconds = excluded.seconds,"
    " text = excluded.text, date = excluded.date WHERE excluded.score > entries.score";
// The order is the exact reverse of kPipe's, so the rows deleted are the last ones of the board as
// it is shown.
constexpr const char* kDropWorst =
    "DELETE FROM entries WHERE rowid IN (SELECT rowid FROM entries WHERE board = ?1"
    " ORDER BY score ASC, seconds DESC, name DESC LIMIT ?2)";
constexpr const char* kRemove = "DELETE FROM entries WHERE board = ? AND name = ?";
// kPosition counts by this same order. A change to one needs the same change in the other and in
// kDropWorst, or Get and Pipe would report different places.
constexpr const char* kPipe =
    "SELECT name, score, seconds, text, date FROM entries WHERE board = ? ORDER BY score DESC, seconds ASC, name ASC";
constexpr const char* kGet = "SELECT name, score, seconds, text, date FROM entries WHERE board = ? AND name = ?";
// The entries before one: three ranges of the index, each counted without a sort.
constexpr const char* kPosition =
    "SELECT (SELECT COUNT(*) FROM entries WHERE board = ?1 AND score > ?2)"
    " + (SELECT COUNT(*) FROM entries WHERE board = ?1 AND score = ?2 AND seconds < ?3)"
    " + (SELECT COUNT(*) FROM entries WHERE board = ?1 AND score = ?2 AND seconds = ?3 AND name < ?4)";

}  // namespace

// One queued write, shared by the thread that asked for it and the thread that commits it; the
// shared pointer keeps it alive until both are finished.
struct BoardStore::Write {
  bool remove = false;
  int64_t board = 0;
  std::string name;
  int score = 0;
  int seconds = 0;
  std::string text;
  // Set by the committing thread under the queue lock.
  bool done = false;
  // Starts false, so a batch that returns early, before reaching this write, reports it as failed.
  bool ok = false;
};

// The alphabet must not be empty: its size minus one would wrap round to a huge upper bound.
std::string RandomCode(size_t length, const std::string& alphabet) {
  std::random_device device;
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string code;
  for (size_t i = 0; i < length; ++i) code += alphabet[pick(device)];
  return code;
}

// Constructor and destructor are defined here, where Connection is complete, because destroying
// the held connections needs its destructor.
BoardStore::BoardStore() = default;
BoardStore::~BoardStore() = default;

// `error` is written on failure only. SQLite allocates the message, so it is copied and then
// released with `sqlite3_free`.
bool BoardStore::Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : "SQLite error";
  sqlite3_free(message);
  return false;
}

// The new connection replaces the old writer only after the schema is in place, so a failed Open
// leaves the store as it was.
bool BoardStore::Open(const std::string& path, std::string& error) {
  std::lock_guard<std::mutex> lock(writeMutex_);
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own lock on the connection, so two threads must not use it at once.
  // Here `writeMutex_` ensures that for the writer, and a reader belongs to one thread from
  // TakeReader to GiveBack.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The connection is closed by its owner whatever happens next.
  auto writer = std::make_unique<Connection>(db);
  if (rc != SQLITE_OK) {
    // SQLite can hand back a connection even when opening fails. Its message has to be read before
    // `writer` goes out of scope and closes it.
    error = db ? sqlite3_errmsg(db) : "cannot open the database";
    return false;
  }
  // Waits up to two seconds for a lock held by another connection before a statement fails as
  // busy.
  sqlite3_busy_timeout(db, 2000);
  // With WAL, readers go on reading the last committed state while a write is under way. FULL
  // syncs the log at each commit, a cost that Commit spreads over a batch.
  if (!Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", error) || !Exec(db, kSchema, error)) return false;
  {
    std::lock_guard<std::mutex> readers(readersMutex_);
    // Idle readers may still be open on the previous path, so they are dropped.
    readers_.clear();
  }
  // TakeReader opens its connections from this path, so nothing can be read until a first Open has
  // succeeded.
  path_ = path;
  writer_ = std::move(writer);
  CountEntries();
  dataVersion_ = DataVersion();
  return true;
}

// Can be called again with the same names: OR IGNORE leaves an existing board and its codes as
// they are, and the codes just drawn for it are discarded.
bool BoardStore::EnsureBoards(const std::vector<std::string>& names, std::string& error) {
  std::lock_guard<std::mutex> lock(writeMutex_);
  if (!writer_) {
    error = "the database is not open";
    return false;
  }
  static const std::string kHex = "0123456789abcdef";
  static const std::string kWrite = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  for (const std::string& name : names) {
    Statement insert(*writer_, "INSERT OR IGNORE INTO boards (name, public_code, private_code) VALUES (?, ?, ?)");
    if (!insert || !insert.Bind(1, name).Bind(2, RandomCode(24, kHex)).Bind(3, RandomCode(44, kWrite)).Run()) {
      error = sqlite3_errmsg(writer_->db());
      return false;
    }
  }
  return true;
}

// The result is in order of creation, and empty when no reader can be had.
std::vector<BoardCodes> BoardStore::Boards() {
  std::vector<BoardCodes> boards;
  std::unique_ptr<Connection> reader = TakeReader();
  if (!reader) return boards;
  {
    Statement select(*reader, "SELECT name, public_code, private_code FROM boards ORDER BY id");
    while (select.Step()) boards.push_back({select.Text(0), select.Text(1), select.Text(2)});
  }
  GiveBack(std::move(reader));
  return boards;
}

// Takes an idle reader or opens a new one, so the pool grows to the largest number of reads that
// ran at once. The caller alone owns the result; null means that the store is not open or that
// opening failed.
std::unique_ptr<BoardStore::Connection> BoardStore::TakeReader() {
  {
    // The lock covers the pool only and is released before a new connection is opened, so a slow
    // open does not hold up other readers.
    std::lock_guard<std::mutex> lock(readersMutex_);
    if (!readers_.empty()) {
      std::unique_ptr<Connection> reader = std::move(readers_.back());
      readers_.pop_back();
      return reader;
    }
  }
  if (path_.empty()) return nullptr;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  // Wrapped before the result is checked, so a connection that failed to open is closed on return.
  auto reader = std::make_unique<Connection>(db);
  if (rc != SQLITE_OK) return nullptr;
  sqlite3_busy_timeout(db, 2000);
  return reader;
}

// The reader must have no statement or transaction still open, since the next thread would inherit
// it along with its old view of the data.
void BoardStore::GiveBack(std::unique_ptr<Connection> reader) {
  std::lock_guard<std::mutex> lock(readersMutex_);
  readers_.push_back(std::move(reader));
}

// `sql` has to be a literal, because Prepare finds its statements by the text's address. No match
// and no reader both give an empty result.
std::optional<int64_t> BoardStore::FindBy(const char* sql, const std::string& value) {
  std::unique_ptr<Connection> reader = TakeReader();
  if (!reader) return std::nullopt;
  std::optional<int64_t> board;
  {
    Statement select(*reader, sql);
    if (select.Bind(1, value).Step()) board = select.Int(0);
  }
  GiveBack(std::move(reader));
  return board;
}

std::optional<int64_t> BoardStore::FindByPublic(const std::string& code) {
  return FindBy("SELECT id FROM boards WHERE public_code = ?", code);
}
std::optional<int64_t> BoardStore::FindByPrivate(const std::string& code) {
  return FindBy("SELECT id FROM boards WHERE private_code = ?", code);
}
std::optional<int64_t> BoardStore::FindByName(const std::string& name) {
  return FindBy("SELECT id FROM boards WHERE name = ?", name);
}

// Gives "" for an unknown id.
std::string BoardStore::NameOf(int64_t board) {
  std::unique_ptr<Connection> reader = TakeReader();
  if (!reader) return "";
  std::string name;
  {
    Statement select(*reader, "SELECT name FROM boards WHERE id = ?");
    if (select.Bind(1, board).Step()) name = select.Text(0);
  }
  GiveBack(std::move(reader));
  return name;
}

// A lower capacity deletes nothing by itself. The next new name on a full board brings it down in
// one go: with 50 entries and the capacity set to 40, that add makes 51 and drops 11.
void BoardStore::SetCapacity(int capacity) {
  std::lock_guard<std::mutex> lock(writeMutex_);
  capacity_ = capacity;
}

// Blocks until the write is committed or has failed. True means that it was handled, not that the
// row changed: a score that is not higher leaves the entry alone and still gives true.
bool BoardStore::Add(int64_t board, const std::string& name, int score, int seconds, const std::string& text) {
  auto write = std::make_shared<Write>();
  write->board = board;
  write->name = name;
  write->score = score;
  write->seconds = seconds;
  write->text = text;
  return Commit(std::move(write));
}

// Also true when there was no such entry.
bool BoardStore::Remove(int64_t board, const std::string& name) {
  auto write = std::make_shared<Write>();
  write->remove = true;
  write->board = board;
  write->name = name;
  return Commit(std::move(write));
}

// Gathers writes that arrive together into one transaction. While thread A commits, B and C queue
// theirs and wait; then one of them commits both, so three writes cost two commits.
bool BoardStore::Commit(std::shared_ptr<Write> write) {
  std::unique_lock<std::mutex> lock(queueMutex_);
  queue_.push_back(write);
  // A loop, since a wake-up does not prove that this write is done: it may have been queued after
  // the finished batch was taken, or the wake-up may be spurious.
  while (!write->done) {
    if (committing_) {
      committed_.wait(lock);
      continue;
    }
    // No commit runs: this thread commits everything queued so far, its own write included.
    committing_ = true;
    std::deque<std::shared_ptr<Write>> batch;
    // The swap empties the queue under the lock, so later writes go into the next batch.
    batch.swap(queue_);
    // Released during the commit so that other threads can queue meanwhile; `committing_` keeps
    // them from starting a commit of their own.
    lock.unlock();
    CommitBatch(batch);
    lock.lock();
    // `ok` was settled in CommitBatch. Setting `done` under the queue lock makes sure that a
    // waiting thread which sees it also sees the final `ok`.
    for (const std::shared_ptr<Write>& done : batch) done->done = true;
    committing_ = false;
    committed_.notify_all();
  }
  return write->ok;
}

// Commits the batch as one transaction and leaves each write's result in `ok`. The returns before
// the loop leave it false throughout.
void BoardStore::CommitBatch(const std::deque<std::shared_ptr<Write>>& batch) {
  std::lock_guard<std::mutex> lock(writeMutex_);
  if (!writer_) return;
  std::string error;
  // IMMEDIATE takes the write lock at the start, so no other program can change the entries
  // between the check of the counts and the commit.
  if (!Exec(writer_->db(), "BEGIN IMMEDIATE", error)) return;
  // Another program (the admin commands) may have changed the boards since the last commit:
  // the counts are read again then.
  if (DataVersion() != dataVersion_) CountEntries();
  // Apply changes the counts as it goes; this copy restores them if the transaction as a whole
  // fails.
  const std::map<int64_t, int64_t> countsBefore = counts_;
  for (const std::shared_ptr<Write>& write : batch) {
    // Each write stands alone: one that fails is undone without taking the others with it.
    Exec(writer_->db(), "SAVEPOINT one", error);
    write->ok = Apply(*write);
    // ROLLBACK TO undoes the changes but keeps the savepoint itself, so the RELEASE is needed in
    // both cases.
    Exec(writer_->db(), write->ok ? "RELEASE one" : "ROLLBACK TO one; RELEASE one", error);
  }
  // Read while this connection holds the write lock: a commit of another program after this one
  // changes the number again.
  const int64_t version = DataVersion();
  if (!Exec(writer_->db(), "COMMIT", error)) {
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail. Writes
    // that had succeeded on their own are lost with it, so each one is marked as failed.
    Exec(writer_->db(), "ROLLBACK", error);
    counts_ = countsBefore;
    for (const std::shared_ptr<Write>& write : batch) write->ok = false;
    return;
  }
  // Reached only after a successful commit, when counts and version match again.
  dataVersion_ = version;
}

// SQLite changes this number when another connection commits, not for this connection's own
// commits, so an unchanged value means that `counts_` still holds. A failed read gives -1.
int64_t BoardStore::DataVersion() {
  Statement version(*writer_, "PRAGMA data_version");
  return version.Step() ? version.Int(0) : -1;
}

// Boards without entries return no row; `counts_[board]` creates their 0 when first used.
void BoardStore::CountEntries() {
  counts_.clear();
  Statement count(*writer_, "SELECT board, COUNT(*) FROM entries GROUP BY board");
  while (count.Step()) counts_[count.Int(0)] = count.Int(1);
}

// Runs one write inside the savepoint set by CommitBatch, which undoes the rows if this returns
// false. `counts_` is kept in step here so that an add need not count the whole board.
bool BoardStore::Apply(const Write& write) {
  Connection& db = *writer_;
  if (write.remove) {
    Statement remove(db, kRemove);
    if (!remove.Bind(1, write.board).Bind(2, write.name).Run()) return false;
    // `sqlite3_changes` is 0 when the name was not on the board, and the count must stay as it is
    // then.
    if (sqlite3_changes(db.db()) > 0 && counts_[write.board] > 0) --counts_[write.board];
    return true;
  }
  bool existed = false;
  {
    // Has to be asked before the upsert: afterwards the row exists either way, and an insert and
    // an update both report one changed row.
    Statement exists(db, kExists);
    existed = exists.Bind(1, write.board).Bind(2, write.name).Step();
  }
  {
    Statement upsert(db, kUpsert);
    if (!upsert.Bind(1, write.board).Bind(2, write.name).Bind(3, write.score).Bind(4, write.seconds).Bind(5, write.text)
             .Bind(6, Now())
             .Run())
      return false;
  }
  // A known name was updated or left alone; the board did not grow.
  if (existed) return true;
  int64_t& count = counts_[write.board];
  ++count;
  if (count <= capacity_) return true;
  // Over capacity: the worst entries go.
  Statement drop(db, kDropWorst);
  // Normally one entry goes: at a capacity of 100 the new one makes 101, and 101 - 100 = 1. The
  // new entry may itself be the worst and go at once, and the write still counts as a success.
  if (!drop.Bind(1, write.board).Bind(2, count - capacity_).Run()) return false;
  count = capacity_;
  return true;
}

// An empty board and a missing reader both give an empty reply.
std::string BoardStore::Pipe(int64_t board) {
  std::string reply;
  std::unique_ptr<Connection> reader = TakeReader();
  if (!reader) return reply;
  {
    Statement select(*reader, kPipe);
    select.Bind(1, board);
    // Rows arrive best first, so the loop's counter is the position. The single select sees one
    // state of the board throughout, even if a commit happens meanwhile.
    for (int64_t position = 0; select.Step(); ++position) AppendLine(reply, select, position);
  }
  GiveBack(std::move(reader));
  return reply;
}

std::string BoardStore::Get(int64_t board, const std::string& name) {
  std::unique_ptr<Connection> reader = TakeReader();
  if (!reader) return "";
  std::string line;
  std::string error;
  // The entry and its position in one read transaction, so both come from the same board.
  Exec(reader->db(), "BEGIN", error);
  {
    Statement select(*reader, kGet);
    if (select.Bind(1, board).Bind(2, name).Step()) {
      Statement position(*reader, kPosition);
      // The values come from the row `select` still stands on. For an entry with 100 points in 30
      // seconds, one with 200 points and one with 100 in 20 seconds come before it, so the
      // position is 1 + 1 + 0 = 2.
      position.Bind(1, board).Bind(2, select.Int(1)).Bind(3, select.Int(2)).Bind(4, select.Text(0));
      AppendLine(line, select, position.Step() ? position.Int(0) : 0);
      line.pop_back();  // one entry is one line without a break
    }
  }
  // Ends the read transaction once both statements are reset. A reader returned with it open would
  // keep showing the old state, and the next BEGIN on it would fail.
  Exec(reader->db(), "COMMIT", error);
  GiveBack(std::move(reader));
  return line;
}

}  // namespace boards
