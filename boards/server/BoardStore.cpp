// The board server's SQLite store. Every statement is prepared with bound values: names and
// texts from requests never become SQL.
#include "BoardStore.h"

#include <sqlite3.h>

#include <ctime>
#include <random>

namespace boards {

namespace {

// Finalises a prepared statement however the function ends.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return statement_ != nullptr; }
  Statement& Bind(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int index, int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  bool Step() { return sqlite3_step(statement_) == SQLITE_ROW; }
  bool Run() {
    int rc = sqlite3_step(statement_);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : "";
  }
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

std::string Now() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

std::string Line(const Statement& row, int64_t position) {
  return row.Text(0) + "|" + std::to_string(row.Int(1)) + "|" + std::to_string(row.Int(2)) + "|" + row.Text(3) + "|" +
         row.Text(4) + "|" + std::to_string(position) + "\n";
}

}  // namespace

std::string RandomCode(size_t length, const std::string& alphabet) {
  std::random_device device;
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string code;
  for (size_t i = 0; i < length; ++i) code += alphabet[pick(device)];
  return code;
}

BoardStore::~BoardStore() {
  if (db_) sqlite3_close(db_);
}

bool BoardStore::Exec(const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : "SQLite error";
  sqlite3_free(message);
  return false;
}

bool BoardStore::Open(const std::string& path, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    error = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  return Exec("PRAGMA journal_mode=WAL;"
              "PRAGMA synchronous=FULL;"
              "CREATE TABLE IF NOT EXISTS boards (id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL,"
              " public_code TEXT UNIQUE NOT NULL, private_code TEXT UNIQUE NOT NULL);"
              "CREATE TABLE IF NOT EXISTS entries (board INTEGER NOT NULL REFERENCES boards(id), name TEXT NOT NULL,"
              " score INTEGER NOT NULL, seconds INTEGER NOT NULL, text TEXT NOT NULL, date TEXT NOT NULL,"
              " PRIMARY KEY (board, name));"
              "CREATE INDEX IF NOT EXISTS entries_order ON entries (board, score DESC, seconds ASC);",
              error);
}

bool BoardStore::EnsureBoards(const std::vector<std::string>& names, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  static const std::string kHex = "0123456789abcdef";
  static const std::string kWrite = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  for (const std::string& name : names) {
    Statement insert(db_, "INSERT OR IGNORE INTO boards (name, public_code, private_code) VALUES (?, ?, ?)");
    if (!insert || !insert.Bind(1, name).Bind(2, RandomCode(24, kHex)).Bind(3, RandomCode(44, kWrite)).Run()) {
      error = sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

std::vector<BoardCodes> BoardStore::Boards() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<BoardCodes> boards;
  Statement select(db_, "SELECT name, public_code, private_code FROM boards ORDER BY id");
  while (select && select.Step()) boards.push_back({select.Text(0), select.Text(1), select.Text(2)});
  return boards;
}

std::optional<int64_t> BoardStore::FindBy(const char* column, const std::string& code) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string sql = std::string("SELECT id FROM boards WHERE ") + column + " = ?";
  Statement select(db_, sql.c_str());
  if (!select || !select.Bind(1, code).Step()) return std::nullopt;
  return select.Int(0);
}

std::optional<int64_t> BoardStore::FindByPublic(const std::string& code) { return FindBy("public_code", code); }
std::optional<int64_t> BoardStore::FindByPrivate(const std::string& code) { return FindBy("private_code", code); }

bool BoardStore::Add(int64_t board, const std::string& name, int score, int seconds, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement upsert(db_,
                   "INSERT INTO entries (board, name, score, seconds, text, date) VALUES (?, ?, ?, ?, ?, ?)"
                   " ON CONFLICT (board, name) DO UPDATE SET score = excluded.score, seconds = excluded.seconds,"
                   " text = excluded.text, date = excluded.date WHERE excluded.score > entries.score");
  if (!upsert || !upsert.Bind(1, board).Bind(2, name).Bind(3, score).Bind(4, seconds).Bind(5, text).Bind(6, Now()).Run())
    return false;
  Statement trim(db_,
                 "DELETE FROM entries WHERE board = ?1 AND rowid NOT IN (SELECT rowid FROM entries WHERE board = ?1"
                 " ORDER BY score DESC, seconds ASC, name ASC LIMIT ?2)");
  return trim && trim.Bind(1, board).Bind(2, static_cast<int64_t>(capacity_)).Run();
}

std::string BoardStore::Pipe(int64_t board) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement select(db_,
                   "SELECT name, score, seconds, text, date FROM entries WHERE board = ?"
                   " ORDER BY score DESC, seconds ASC, name ASC");
  std::string reply;
  if (!select) return reply;
  select.Bind(1, board);
  for (int64_t position = 0; select.Step(); ++position) reply += Line(select, position);
  return reply;
}

std::string BoardStore::Get(int64_t board, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement select(db_,
                   "SELECT name, score, seconds, text, date, (SELECT COUNT(*) FROM entries AS better WHERE"
                   " better.board = entries.board AND (better.score > entries.score OR (better.score = entries.score"
                   " AND (better.seconds < entries.seconds OR (better.seconds = entries.seconds AND better.name < entries.name)))))"
                   " FROM entries WHERE board = ? AND name = ?");
  if (!select || !select.Bind(1, board).Bind(2, name).Step()) return "";
  std::string line = Line(select, select.Int(5));
  line.pop_back();  // one entry is one line without a break
  return line;
}

}  // namespace boards
