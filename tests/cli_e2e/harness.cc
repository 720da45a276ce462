/*
 * Each Query opens the server's SQLite file read-only, steps one prepared statement to the end and
 * keeps every column as text. QueryValue calls Query and keeps only the first column of the first
 * row. A failed open or prepare comes back as one "error: ..." row, not an exception, so callers
 * compare it like any other value.
 */
#include "tests/cli_e2e/harness.h"

#include <sqlite3.h>

namespace cli_e2e {

std::vector<std::vector<std::string>> Query(const std::string& database, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    rows.push_back({std::string("error: ") + sqlite3_errmsg(db)});
    // The handle is closed even when opening failed, because SQLite can hand back a connection
    // object that still needs releasing.
    sqlite3_close(db);
    return rows;
  }
  // Waits up to 5000 ms on a lock held by the running server instead of failing at once.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    rows.push_back({std::string("error: ") + sqlite3_errmsg(db)});
  } else {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const unsigned char* text = sqlite3_column_text(statement, i);
        row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
      }
      rows.push_back(std::move(row));
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

std::string QueryValue(const std::string& database, const std::string& sql) {
  const auto rows = Query(database, sql);
  // An error row also yields a value here: "error: ..." is returned as the single value.
  return rows.empty() || rows[0].empty() ? "" : rows[0][0];
}

}  // namespace cli_e2e
