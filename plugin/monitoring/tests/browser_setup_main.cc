// Adds to a QorvServer's message log the entries the monitoring browser test looks
// at and exports: a warning, an error and a message of type 7, with texts outside
// ASCII (one beyond the Basic Multilingual Plane) and one that is markup; and three
// activities, finished, failed and running. The server itself logs only information
// and records activities only around long operations, so the test writes these into
// its store, as the server would.
// With --dump it prints instead what the store holds, in log order, as a JSON array of
// [date and time, source, description, extended description]: the test builds the
// export's expected bytes from that, on its own.
//   plugin_monitoring_browser_setup DATABASE [--dump]
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Json(const unsigned char* text) {
  std::string out = "\"";
  for (const unsigned char* p = text; p != nullptr && *p != 0; ++p) {
    if (*p == '"' || *p == '\\') {
      out += '\\';
      out += static_cast<char>(*p);
    } else if (*p < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", *p);
      out += escaped;
    } else {
      out += static_cast<char>(*p);
    }
  }
  return out + "\"";
}

int Dump(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT time, source, description, extended FROM messagelog ORDER BY id",
                         -1, &statement, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    return 1;
  }
  std::string out = "[";
  while (sqlite3_step(statement) == SQLITE_ROW) {
    if (out.size() > 1) out += ",";
    out += "[";
    for (int i = 0; i < 4; ++i) out += (i ? "," : "") + Json(sqlite3_column_text(statement, i));
    out += "]";
  }
  sqlite3_finalize(statement);
  std::puts((out + "]").c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool dump = argc == 3 && std::strcmp(argv[2], "--dump") == 0;
  if (argc != 2 && !dump) {
    std::fprintf(stderr, "usage: %s DATABASE [--dump]\n", argv[0]);
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", argv[1], sqlite3_errmsg(db));
    return 1;
  }
  sqlite3_busy_timeout(db, 10000);
  if (dump) {
    int result = Dump(db);
    sqlite3_close(db);
    return result;
  }
  const char* sql =
      "INSERT INTO messagelog(type, time, source, description, extended) VALUES"
      " (1, '2026-12-13 09:00:01', 'Backup', 'Sicherung für Jürgen übersprungen', 'Größe: 12 MB'),"
      " (2, '2026-12-13 09:00:02', 'Restore', 'Restore of <b>bold</b> failed', 'Disk \xF0\x9F\x92\xBE full'),"
      " (7, '2026-12-13 09:00:03', 'Scheduler', 'Service stopped', '');"
      "INSERT INTO activities(started, finished, operation, subject, admin, status) VALUES"
      " ('2026-12-13 08:30:00', '2026-12-13 08:31:12', 'Import users', 'users.csv', 'admin', 'Completed'),"
      " ('2026-12-13 08:45:00', '2026-12-13 08:45:03', 'Restore', 'alice', 'admin', 'Failed: disk full'),"
      " ('2026-12-13 09:10:00', '', 'Move user data', 'bob', 'admin', 'Running')";
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n", error ? error : "insert failed");
    sqlite3_free(error);
    sqlite3_close(db);
    return 1;
  }
  sqlite3_close(db);
  std::puts("ready");
  return 0;
}
