/*
 * Wraps SQLite with one write connection, serialized by the store mutex, and a pool of read-only
 * connections for snapshot transactions. Families register migration steps in a static list that
 * Store::Open reads. For each family it applies, in version order, every step newer than the
 * version recorded in schema_versions, each step in its own transaction. A Transaction rolls back
 * unless it is committed. Commit releases the write lock and only then passes the event lines it
 * queued to the store's sink.
 */
#include "peers/server/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <utility>

namespace qorv::server {
namespace {

struct MigrationStep {
  std::string family;
  int version;
  std::string sql;
};

// A function-local static, so a registration made during another static initializer still finds
// the vector built.
std::vector<MigrationStep>& Migrations() {
  static std::vector<MigrationStep> steps;
  return steps;
}

[[noreturn]] void Throw(sqlite3* db, std::string_view what) {
  throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Runs one or more statements. On failure it throws with SQLite's message and the first 80
// characters of the SQL.
void ExecSql(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "unknown error";
    sqlite3_free(message);
    throw StoreError(text + " in: " + sql.substr(0, 80));
  }
}

}  // namespace

void RegisterMigration(std::string_view family, int version, std::string_view sql) {
  Migrations().push_back({std::string(family), version, std::string(sql)});
}

// Compiles with the explicit length, so `sql` need not be null-terminated; throws StoreError when
// SQLite rejects it.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    Throw(db, "prepare");
  }
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

// The moved-from object keeps a null handle, so its destructor's sqlite3_finalize does nothing.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

void Statement::BindOne(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Throw(db_, "bind");
}

void Statement::BindOne(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so `value` may end before the statement runs.
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    Throw(db_, "bind");
  }
}

void Statement::BindOne(int index, std::nullptr_t) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) Throw(db_, "bind");
}

// True while a row is ready and false when the statement is done; any other result throws.
bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Throw(db_, "step");
}

// Steps past every row, then returns the rows changed by the most recent statement on this
// connection.
int Statement::Run() {
  while (Step()) {
  }
  return sqlite3_changes(db_);
}

int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

// A NULL column reads as empty text. The byte count keeps any embedded zero bytes.
std::string Statement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
              : std::string();
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// Holds the store mutex for the transaction's whole life. BEGIN IMMEDIATE takes SQLite's write
// lock now rather than at the first write.
Transaction::Transaction(Store& store) : store_(store), db_(store.db_), lock_(store.mutex_) {
  ExecSql(db_, "BEGIN IMMEDIATE");
}

Transaction::Transaction(Store& store, ReadSnapshot)
    : store_(store), db_(store.TakeReader()), reader_(true) {
  try {
    // The snapshot is taken at the first read, so read at once: the whole
    // transaction then sees the store as it was now.
    ExecSql(db_, "BEGIN; SELECT COUNT(*) FROM schema_versions");
  } catch (...) {
    store_.GiveBackReader(db_);
    throw;
  }
}

// Without a successful Commit, the transaction rolls back. A reader connection returns to the pool
// either way.
Transaction::~Transaction() {
  if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  if (reader_) store_.GiveBackReader(db_);
}

Statement Transaction::Prepare(std::string_view sql) {
  return Statement(db_, sql);
}

int64_t Transaction::LastInsertId() const {
  return sqlite3_last_insert_rowid(db_);
}

void Transaction::Event(std::string line) {
  events_.push_back(std::move(line));
}

// If COMMIT throws, done_ stays false, and the destructor rolls back.
void Transaction::Commit() {
  ExecSql(db_, "COMMIT");
  done_ = true;
  // Broadcast outside the store lock: a slow notification peer must not hold up
  // the next change.
  if (lock_.owns_lock()) lock_.unlock();
  if (store_.sink_) {
    // Lines reach the sink in the order Event queued them, and only after the commit has
    // succeeded.
    for (const std::string& line : events_) store_.sink_(line);
  }
  events_.clear();
}

std::unique_ptr<Store> Store::Open(const std::string& path, std::string& error) {
  std::unique_ptr<Store> store(new Store());
  store->path_ = path;
  if (sqlite3_open_v2(path.c_str(), &store->db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    error =
        "cannot open " + path + ": " + (store->db_ ? sqlite3_errmsg(store->db_) : "out of memory");
    return nullptr;
  }
  try {
    // A locked database is retried for up to 5000 ms before the call fails as busy.
    sqlite3_busy_timeout(store->db_, 5000);
    // Write-ahead logging lets reader snapshots proceed while the writer commits.
    ExecSql(store->db_, "PRAGMA journal_mode=WAL");
    ExecSql(store->db_, "PRAGMA synchronous=FULL");
    ExecSql(store->db_, "PRAGMA foreign_keys=ON");
    ExecSql(store->db_,
            "CREATE TABLE IF NOT EXISTS schema_versions(family TEXT PRIMARY KEY, version "
            "INTEGER NOT NULL)");
    std::map<std::string, std::vector<const MigrationStep*>> by_family;
    for (const MigrationStep& step : Migrations()) by_family[step.family].push_back(&step);
    for (auto& [family, steps] : by_family) {
      // Equal versions within one family run only once: after the first is recorded, `have`
      // already reaches the second.
      std::sort(steps.begin(), steps.end(), [](const MigrationStep* a, const MigrationStep* b) {
        return a->version < b->version;
      });
      for (const MigrationStep* step : steps) {
        // A failing step throws, and the transaction is rolled back together with its version
        // record. Steps that finished earlier stay applied.
        Transaction tx(*store);
        Statement query = tx.Prepare("SELECT version FROM schema_versions WHERE family = ?");
        query.Bind(family);
        // A family with no row counts as version 0, so only steps numbered above 0 ever run.
        int64_t have = query.Step() ? query.Int(0) : 0;
        if (step->version <= have) continue;
        ExecSql(store->db_, step->sql);
        tx.Exec("INSERT OR REPLACE INTO schema_versions(family, version) VALUES(?, ?)", family,
                step->version);
        tx.Commit();
      }
    }
  } catch (const StoreError& e) {
    error = "cannot prepare " + path + ": " + e.what();
    return nullptr;
  }
  return store;
}

// Reuses a pooled reader if one is available. Otherwise it opens a new read-only connection after
// releasing the pool mutex.
sqlite3* Store::TakeReader() {
  {
    std::lock_guard<std::mutex> lock(readers_mutex_);
    if (!readers_.empty()) {
      sqlite3* reader = readers_.back();
      readers_.pop_back();
      return reader;
    }
  }
  sqlite3* reader = nullptr;
  if (sqlite3_open_v2(path_.c_str(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string text = reader ? sqlite3_errmsg(reader) : "out of memory";
    sqlite3_close_v2(reader);
    throw StoreError("cannot open a reader of the store: " + text);
  }
  sqlite3_busy_timeout(reader, 5000);
  return reader;
}

// Readers are closed only in the destructor, so the pool grows to the largest number of snapshots
// open at once.
void Store::GiveBackReader(sqlite3* reader) {
  std::lock_guard<std::mutex> lock(readers_mutex_);
  readers_.push_back(reader);
}

Store::~Store() {
  for (sqlite3* reader : readers_) sqlite3_close_v2(reader);
  sqlite3_close_v2(db_);
}

}  // namespace qorv::server
