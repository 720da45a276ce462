// The server's store: one SQLite database file in the data folder, opened with WAL
// and synchronous=FULL so that every committed change survives a crash. One
// connection, serialised by the store's mutex: a Transaction holds it from BEGIN to
// COMMIT or ROLLBACK, so each change is all-or-nothing and never interleaves.
// Each family adds its tables with QORV_STORE_MIGRATION; Open applies every
// registered step that the file has not seen yet, in version order per family.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "peers/server/slots.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qorv::server {

// Raised for any SQLite failure; the dispatcher turns it into a failure reply after
// the transaction has rolled back.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);  // throws StoreError
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept;

  // Binds the values to parameters 1..N (integers, texts, nullptr for NULL).
  template <typename... Values>
  Statement& Bind(const Values&... values) {
    int index = 0;
    (BindOne(++index, values), ...);
    return *this;
  }
  // True when a row is ready; false when done. Throws StoreError on failure.
  bool Step();
  // Steps to completion; returns the number of rows changed.
  int Run();

  int64_t Int(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

 private:
  void BindOne(int index, int64_t value);
  void BindOne(int index, int value) { BindOne(index, int64_t{value}); }
  void BindOne(int index, unsigned value) { BindOne(index, int64_t{value}); }
  void BindOne(int index, unsigned long value) { BindOne(index, static_cast<int64_t>(value)); }
  void BindOne(int index, std::string_view value);
  void BindOne(int index, const std::string& value) { BindOne(index, std::string_view(value)); }
  void BindOne(int index, const char* value) { BindOne(index, std::string_view(value)); }
  void BindOne(int index, std::nullptr_t);

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Store;

// Asks a Transaction for a read of its own (below).
struct ReadSnapshot {};

// One change or one consistent read. REQUIRES: no other Transaction on this thread.
// Destroyed without Commit, it rolls back and its events are dropped.
class Transaction {
 public:
  explicit Transaction(Store& store);  // locks the store and begins
  // A read-only snapshot on a connection of its own: it does not take the store's
  // lock, so a long read (a report) holds up no other client; changes committed
  // meanwhile are not seen. Writing through it throws StoreError.
  Transaction(Store& store, ReadSnapshot);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  Statement Prepare(std::string_view sql);
  // Prepares, binds and runs one statement; returns the number of rows changed.
  template <typename... Values>
  int Exec(std::string_view sql, const Values&... values) {
    return Prepare(sql).Bind(values...).Run();
  }
  int64_t LastInsertId() const;

  // Queues an event line ("user_created\tNAME") to broadcast once the change is
  // committed.
  void Event(std::string line);

  // Commits; then hands the queued events to the store's event sink. Throws
  // StoreError when the commit fails (the change is then rolled back).
  void Commit();

  Store& store() { return store_; }

 private:
  Store& store_;
  sqlite3* db_;  // the store's connection, or a reader's
  bool reader_ = false;
  std::unique_lock<std::mutex> lock_;
  std::vector<std::string> events_;
  bool done_ = false;
};

class Store {
 public:
  // Opens (creating when missing) the database file and applies the migrations.
  // Null with `error` set on failure.
  static std::unique_ptr<Store> Open(const std::string& path, std::string& error);
  ~Store();

  // Where committed events go (the notifier's broadcast). Set once before serving.
  void SetEventSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

  const std::string& path() const { return path_; }

  // State kept with the store by the families that write it (the message log's
  // retention), default-constructed on first use.
  template <typename T>
  T& Slot() {
    return slots_.Get<T>();
  }

 private:
  friend class Transaction;
  Store() = default;

  // A read-only connection for a snapshot, from the idle ones or newly opened.
  sqlite3* TakeReader();
  void GiveBackReader(sqlite3* reader);

  sqlite3* db_ = nullptr;
  std::mutex mutex_;  // guards db_ use: one transaction at a time
  std::mutex readers_mutex_;  // guards readers_
  std::vector<sqlite3*> readers_;  // idle read-only connections
  std::string path_;
  std::function<void(const std::string&)> sink_;
  Slots slots_;
};

// One schema step of a family ("core", "settings", "client"...): `sql` runs once, in
// the step's own transaction, when the database has seen fewer steps of the family.
void RegisterMigration(std::string_view family, int version, std::string_view sql);

struct MigrationRegistrar {
  MigrationRegistrar(std::string_view family, int version, std::string_view sql) {
    RegisterMigration(family, version, sql);
  }
};

// At namespace scope in any file of the server:
//   QORV_STORE_MIGRATION("settings", 1, "CREATE TABLE ...; CREATE TABLE ...;");
#define QORV_STORE_MIGRATION(family, version, sql)                                             \
  static const ::qorv::server::MigrationRegistrar QORV_STORE_CONCAT(QorvMigration_, __LINE__)( \
      family, version, sql)
#define QORV_STORE_CONCAT_INNER(a, b) a##b
#define QORV_STORE_CONCAT(a, b) QORV_STORE_CONCAT_INNER(a, b)

}  // namespace qorv::server
