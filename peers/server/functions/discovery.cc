// "nqsGetDiscoveryTable" answers one field per known server, "name#port#version#last
// seen", this server first; the clients read the first field and then the others one
// by one from the same reply.
#include "peers/server/functions/discovery.h"

#include <ctime>

#include "peers/server/dispatch.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/wire_text.h"
#include "platform/paths.h"

namespace qorv::server {
namespace {

// Rows are keyed by host and port, with the host compared case-insensitively, so "Alpha" and
// "alpha" on one port share a single row.
QORV_STORE_MIGRATION("discovery", 1,
                     "CREATE TABLE known_servers("
                     "  host TEXT NOT NULL COLLATE NOCASE, port INTEGER NOT NULL,"
                     "  version TEXT NOT NULL, last_seen TEXT NOT NULL,"
                     "  PRIMARY KEY (host, port));");

// Fields are joined by '#' in the order the clients split them: host "b", port 4000, version "2",
// seen "x" gives "b#4000#2#x" before WireText.
std::string Entry(const std::string& host, int64_t port, const std::string& version,
                  const std::string& seen) {
  return WireText(host + "#" + std::to_string(port) + "#" + version + "#" + seen);
}

QORV_SERVER_FUNCTION("nqsGetDiscoveryTable", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Server& server = session.server();
  // This server's own entry always leads and carries "now", since it is never stored in the table.
  Reply reply = Ok(Entry(platform::ComputerName(), server.port(), session.server_version(), "now"));
  Transaction tx(session.store());
  // Sorting by host, then port, keeps the order of the remaining fields stable between calls.
  Statement read =
      tx.Prepare("SELECT host, port, version, last_seen FROM known_servers ORDER BY host, port");
  while (read.Step()) {
    internal::AppendField(reply.body, Entry(read.Text(0), read.Int(1), read.Text(2), read.Text(3)));
  }
  tx.Commit();
  return reply;
}

}  // namespace

// Inserting over the (host, port) key replaces an earlier row, refreshing its version and
// local-time stamp; committing is left to the caller's transaction.
void RememberServer(Transaction& tx, const std::string& host, int port,
                    const std::string& version) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  tx.Exec(
      "INSERT OR REPLACE INTO known_servers(host, port, version, last_seen) VALUES (?, ?, ?, ?)",
      host, port, version, stamp);
}

}  // namespace qorv::server
