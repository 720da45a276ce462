// The activity and connectivity monitors: server-side cursors over a snapshot of rows.
// "nqsSetStartPosition..." takes a fresh snapshot; each "nqsGetNext...Item" hands out
// the next row, its last field 1 when more rows follow and 0 for the last one; past
// the end the call fails and the next one starts over with a fresh snapshot.
#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "peers/server/dispatch.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/store.h"
#include "peers/server/wire_text.h"

namespace qorv::server {
namespace {

// The activity monitor shows this many of the most recent operations.
constexpr int kActivityRows = 200;

using Row = std::vector<std::string>;

struct MonitorCursor {
  std::vector<Row> rows;
  size_t next = 0;
  bool open = false;
};
struct ActivityCursor : MonitorCursor {};
struct ConnectivityCursor : MonitorCursor {};

std::vector<Row> ActivityRows(Session& session) {
  std::vector<Row> rows;
  Transaction tx(session.store());
  Statement read = tx.Prepare(
      "SELECT started, operation, subject, admin, status, finished FROM activities"
      " ORDER BY id DESC LIMIT ?");
  read.Bind(kActivityRows);
  while (read.Step()) {
    std::string status = read.Text(4);
    if (!read.Text(5).empty()) status += " (" + read.Text(5) + ")";
    rows.push_back({read.Text(0), read.Text(1), read.Text(2), read.Text(3), status});
  }
  tx.Commit();
  return rows;
}

// One address of /proc/net/tcp or tcp6 ("0100007F:0F6C") as text and port.
bool ParseProcAddress(const std::string& field, std::string& address, int& port) {
  size_t colon = field.find(':');
  if (colon == std::string::npos) return false;
  std::string hex = field.substr(0, colon);
  port = static_cast<int>(std::strtol(field.c_str() + colon + 1, nullptr, 16));
  char text[INET6_ADDRSTRLEN] = {};
  if (hex.size() == 8) {
    in_addr a{};
    a.s_addr = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
    if (!inet_ntop(AF_INET, &a, text, sizeof text)) return false;
  } else if (hex.size() == 32) {
    in6_addr a{};
    for (int word = 0; word < 4; ++word) {
      uint32_t value =
          static_cast<uint32_t>(std::strtoul(hex.substr(word * 8, 8).c_str(), nullptr, 16));
      std::memcpy(&a.s6_addr[word * 4], &value, 4);  // each word is in host order
    }
    if (!inet_ntop(AF_INET6, &a, text, sizeof text)) return false;
  } else {
    return false;
  }
  address = text;
  return true;
}

// The established connections of this computer to the server's request port and its
// notification port, as the kernel lists them.
std::vector<Row> ConnectivityRows(Server& server) {
  std::vector<Row> rows;
  int requestPort = server.port();
  int notifyPort = server.notifier().port();
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      if (!(fields >> slot >> local >> remote >> state)) continue;
      if (state != "01") continue;  // established
      std::string localAddress, remoteAddress;
      int localPort = 0, remotePort = 0;
      if (!ParseProcAddress(local, localAddress, localPort) ||
          !ParseProcAddress(remote, remoteAddress, remotePort)) {
        continue;
      }
      const char* kind = localPort == requestPort  ? "Administration"
                         : localPort == notifyPort ? "Notification"
                                                   : nullptr;
      if (kind == nullptr) continue;
      rows.push_back({remoteAddress, std::to_string(remotePort), localAddress,
                      std::to_string(localPort), kind, "Connected"});
    }
  }
  return rows;
}

Reply NextRow(MonitorCursor& cursor, const std::function<std::vector<Row>()>& snapshot) {
  if (!cursor.open) {
    cursor.rows = snapshot();
    cursor.next = 0;
    cursor.open = true;
  }
  if (cursor.next >= cursor.rows.size()) {
    cursor.open = false;
    return Fail("No more entries");
  }
  const Row& row = cursor.rows[cursor.next++];
  Reply reply = Ok();
  for (const std::string& field : row) internal::AppendField(reply.body, WireText(field));
  internal::AppendField(reply.body, cursor.next < cursor.rows.size() ? 1 : 0);
  return reply;
}

QORV_SERVER_FUNCTION("nqsGetNextActivityItem", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  return NextRow(session.Slot<ActivityCursor>(), [&] { return ActivityRows(session); });
}

QORV_SERVER_FUNCTION("nqsSetStartPositionInActivityLog", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  ActivityCursor& cursor = session.Slot<ActivityCursor>();
  cursor.rows = ActivityRows(session);
  cursor.next = 0;
  cursor.open = true;
  return Ok();
}

QORV_SERVER_FUNCTION("nqsGetNextConnectivityItem", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  return NextRow(session.Slot<ConnectivityCursor>(),
                 [&] { return ConnectivityRows(session.server()); });
}

QORV_SERVER_FUNCTION("nqsSetStartPositionInConnectivityLog", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  ConnectivityCursor& cursor = session.Slot<ConnectivityCursor>();
  cursor.rows = ConnectivityRows(session.server());
  cursor.next = 0;
  cursor.open = true;
  return Ok();
}

}  // namespace
}  // namespace qorv::server
