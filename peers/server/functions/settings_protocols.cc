/*
 * Turns the three protocol settings files among the server's files into active settings in the
 * store. Each update call first makes sure the files exist, then reads one file through the
 * profile functions and rejects bad values before it opens a transaction. StoreProtocol then
 * replaces that protocol's state row and all of its entry rows, and Commit logs, raises
 * "serverconfigchanged" and commits, all in one transaction. Modem detection writes only
 * "modem.ini"; its transaction carries only the log entry. EnsureProtocolFiles serialises the
 * creation of missing files with a mutex.
 */
#include "peers/server/functions/settings_protocols.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

#include "peers/server/client_paths.h"
#include "peers/server/dispatch.h"
#include "peers/server/message_log.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "platform/profile.h"

namespace qorv::server {
namespace {

// Version 2 of "settings". protocol_state has one row per protocol. The meaning of value1 to
// value3 depends on the protocol: modem speed and packet size, TCP/IP first port, last port and
// packet size, and zeros for folders.
QORV_STORE_MIGRATION("settings", 2,
                     "CREATE TABLE protocol_state("
                     "  protocol TEXT PRIMARY KEY, enabled INTEGER NOT NULL,"
                     "  timeout INTEGER NOT NULL);"
                     "CREATE TABLE protocol_entries("
                     "  protocol TEXT NOT NULL, idx INTEGER NOT NULL, name TEXT NOT NULL,"
                     "  enabled INTEGER NOT NULL, value1 INTEGER NOT NULL,"
                     "  value2 INTEGER NOT NULL, value3 INTEGER NOT NULL,"
                     "  PRIMARY KEY (protocol, idx));");

constexpr const char* kFolderFile = "folder.ini";
constexpr const char* kModemFile = "modem.ini";
constexpr const char* kTcpIpFile = "tcpip.ini";
// No protocol lists more entries than this; a larger count is a broken file.
constexpr int kMaxEntries = 256;

struct Entry {
  std::string name;
  int enabled = 0;
  long value1 = 0, value2 = 0, value3 = 0;
};

// "1", "Yes" and "y" count as on; "No", "0" and "" count as off, because only the first character
// is looked at.
bool Flag(const std::string& text) {
  return !text.empty() && (text[0] == '1' || text[0] == 'Y' || text[0] == 'y');
}

std::string FilePath(Server& server, const char* name) {
  return server.files_dir() + "/" + name;
}

// Replaces the active settings of one protocol in the store.
void StoreProtocol(Transaction& tx, const char* protocol, int enabled, long timeout,
                   const std::vector<Entry>& entries) {
  tx.Exec("INSERT OR REPLACE INTO protocol_state(protocol, enabled, timeout) VALUES (?, ?, ?)",
          protocol, enabled, static_cast<int64_t>(timeout));
  // Old entries are deleted before the new ones are inserted, so shrinking from three folders to
  // one leaves no stale rows at idx 1 and 2. The new rows are numbered from 0 in list order.
  tx.Exec("DELETE FROM protocol_entries WHERE protocol = ?", protocol);
  int index = 0;
  for (const Entry& e : entries) {
    tx.Exec(
        "INSERT INTO protocol_entries(protocol, idx, name, enabled, value1, value2, value3)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)",
        protocol, index++, e.name, e.enabled, static_cast<int64_t>(e.value1),
        static_cast<int64_t>(e.value2), static_cast<int64_t>(e.value3));
  }
}

// The log entry rides in the same transaction, so it appears only if the settings commit.
Reply Commit(Session& session, Transaction& tx, const std::string& text) {
  LogAdminChange(tx, session, text);
  tx.Event("serverconfigchanged");
  tx.Commit();
  return Ok();
}

QORV_SERVER_FUNCTION("nqsUpdateWatchPath", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Server& server = session.server();
  // A missing file is created with its defaults first, so the reads below find a file to read.
  EnsureProtocolFiles(server);
  std::string file = FilePath(server, kFolderFile);
  int enabled = Flag(platform::GetProfileString(file, "Server", "Enabled", "No"));
  int timeout = platform::GetProfileInt(file, "Server", "TimeOut", 5);
  int count = platform::GetProfileInt(file, "Server", "NumPaths", 0);
  // The checks come before anything is created or stored, so a broken file changes nothing.
  if (timeout < 0) return Fail("folder.ini: TimeOut must not be negative");
  if (count < 0 || count > kMaxEntries) {
    return Fail("folder.ini: NumPaths must be from 0 to " + std::to_string(kMaxEntries));
  }
  // Every watched folder must lie in the data folder; they are created when missing.
  std::vector<Entry> entries;
  // Keys are Path0 to Path(NumPaths-1). A single missing key fails the whole update.
  for (int i = 0; i < count; ++i) {
    std::string path = platform::GetProfileString(file, "Server", "Path" + std::to_string(i), "");
    if (path.empty()) return Fail("folder.ini: Path" + std::to_string(i) + " is missing");
    std::optional<std::string> local = ConfinedPath(server.data_dir(), path);
    // A path outside the data folder, or one that normalises to the data folder itself (empty), is
    // refused.
    if (!local || NormaliseClientPath(path)->empty()) return Fail(RefusedPathText(path));
    // The store keeps the client form of the path, not the server's local path. Each folder is
    // stored as enabled, with its values at zero.
    entries.push_back({WirePath(*NormaliseClientPath(path)), 1, 0, 0, 0});
    std::error_code ec;
    // Folders are created while the list is read, so folders made for earlier paths stay even if a
    // later path fails.
    std::filesystem::create_directories(*local, ec);
    if (ec) return Fail("Cannot create the watched folder " + path + ": " + ec.message());
  }
  Transaction tx(session.store());
  StoreProtocol(tx, "folder", enabled, timeout, entries);
  return Commit(session, tx,
                "Shared-folder protocol settings taken over (" + std::to_string(entries.size()) +
                    " folders)");
}

QORV_SERVER_FUNCTION("nqsServerUpdateComPorts", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Server& server = session.server();
  EnsureProtocolFiles(server);
  std::string file = FilePath(server, kModemFile);
  int enabled = Flag(platform::GetProfileString(file, "Server", "Enabled", "No"));
  // When the key is absent this read falls back to 0, while EnsureProtocolFiles writes 30 into a
  // new file.
  int timeout = platform::GetProfileInt(file, "Server", "TimeOut", 0);
  int total = platform::GetProfileInt(file, "Server", "ComPortTotal", 0);
  if (total < 0 || total > kMaxEntries) {
    return Fail("modem.ini: ComPortTotal must be from 0 to " + std::to_string(kMaxEntries));
  }
  std::vector<Entry> entries;
  // Ports are numbered COM1 to COMtotal. Ports whose speed is "nomodem" or "noport", in any case,
  // are skipped, and the stored idx values close up around them.
  for (int n = 1; n <= total; ++n) {
    std::string port = "COM" + std::to_string(n);
    std::string speed = platform::GetProfileString(file, "Server", port + "Speed", "");
    if (strcasecmp(speed.c_str(), "nomodem") == 0 || strcasecmp(speed.c_str(), "noport") == 0) {
      continue;
    }
    long packet = platform::GetProfileInt(file, "Server", port + "PacketSize", 4096);
    // Any size other than 1024, 2048, 4096 or 8192 becomes 4096; for example, 3000 is stored as
    // 4096.
    if (packet != 1024 && packet != 2048 && packet != 4096 && packet != 8192) packet = 4096;
    // The same Speed key is read again as a number for value1: "9600" gives 9600.
    entries.push_back({port,
                       Flag(platform::GetProfileString(file, "Server", port + "Enabled", "No")),
                       platform::GetProfileInt(file, "Server", port + "Speed", 0), packet, 0});
  }
  Transaction tx(session.store());
  StoreProtocol(tx, "modem", enabled, timeout, entries);
  return Commit(
      session, tx,
      "Modem protocol settings taken over (" + std::to_string(entries.size()) + " ports)");
}

QORV_SERVER_FUNCTION("nqsServerUpdatePorts", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Server& server = session.server();
  EnsureProtocolFiles(server);
  std::string file = FilePath(server, kTcpIpFile);
  int enabled = Flag(platform::GetProfileString(file, "Server", "Enabled", "No"));
  std::vector<Entry> entries;
  // Sections IP1 to IP256 are read, stopping at the first one without an Address. IP1, IP2 and IP4
  // give two entries.
  for (int i = 1; i <= kMaxEntries; ++i) {
    std::string section = "IP" + std::to_string(i);
    std::string address = platform::GetProfileString(file, section, "Address", "");
    if (address.empty()) break;
    if (address.size() > 99) return Fail("tcpip.ini: " + section + ": address too long");
    long first = platform::GetProfileInt(file, section, "StartingPort", 0);
    long last = platform::GetProfileInt(file, section, "EndingPort", 0);
    long packet = platform::GetProfileInt(file, section, "PacketSize", 0);
    // Both ends must lie from 1 to 65535, with last not below first: 5000 to 4999 is rejected, and
    // 80 to 80 is accepted.
    if (first < 1 || first > 65535 || last < first || last > 65535) {
      return Fail("tcpip.ini: " + section + ": the port range " + std::to_string(first) + " - " +
                  std::to_string(last) + " is not valid");
    }
    if (packet < 0) return Fail("tcpip.ini: " + section + ": negative packet size");
    entries.push_back({address, Flag(platform::GetProfileString(file, section, "Enabled", "No")),
                       first, last, packet});
  }
  Transaction tx(session.store());
  // The TCP/IP file has no time-out, so 0 is stored.
  StoreProtocol(tx, "tcpip", enabled, 0, entries);
  return Commit(
      session, tx,
      "TCP/IP protocol settings taken over (" + std::to_string(entries.size()) + " addresses)");
}

// Lists the serial ports of this computer in "modem.ini". Ports are not probed (that
// would disturb devices attached to them), so each is entered as "nomodem" unless
// the file already describes it.
QORV_SERVER_FUNCTION("nqsAutoDetectModems", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Server& server = session.server();
  EnsureProtocolFiles(server);
  std::vector<std::string> ports;
  // Only ttyS, ttyUSB and ttyACM entries that have a device link count as ports. Without
  // /sys/class/tty the list is empty and ComPortTotal becomes 0.
  if (DIR* dir = opendir("/sys/class/tty")) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      bool serial = name.rfind("ttyS", 0) == 0 || name.rfind("ttyUSB", 0) == 0 ||
                    name.rfind("ttyACM", 0) == 0;
      std::error_code ec;
      if (serial && std::filesystem::exists("/sys/class/tty/" + name + "/device", ec)) {
        ports.push_back(name);
      }
    }
    closedir(dir);
  }
  // The sort is on text, so "ttyS10" comes before "ttyS2". The order only decides which names
  // survive the cut to 256; the names themselves are not written.
  std::sort(ports.begin(), ports.end());
  if (ports.size() > static_cast<size_t>(kMaxEntries)) ports.resize(kMaxEntries);
  std::string file = FilePath(server, kModemFile);
  bool ok =
      platform::WriteProfileString(file, "Server", "ComPortTotal", std::to_string(ports.size()));
  // An existing COMnSpeed value is kept, and the loop stops at the first failed write.
  for (size_t n = 1; ok && n <= ports.size(); ++n) {
    std::string key = "COM" + std::to_string(n) + "Speed";
    if (platform::GetProfileString(file, "Server", key, "").empty()) {
      ok = platform::WriteProfileString(file, "Server", key, "nomodem");
    }
  }
  if (!ok) return Fail("Cannot write modem.ini");
  // The ports do not reach the store here; nqsServerUpdateComPorts takes modem.ini over.
  Transaction tx(session.store());
  return Commit(session, tx,
                "Modem detection found " + std::to_string(ports.size()) + " serial ports");
}

}  // namespace

void EnsureProtocolFiles(Server& server) {
  // Several sessions may ask at once; the files are written by the first only.
  static std::mutex mutex;
  // The static mutex is shared by every Server object, and it makes the check and the write of
  // each file one step for concurrent sessions.
  std::lock_guard<std::mutex> lock(mutex);
  std::error_code ec;
  // An error here is kept in ec and not reported.
  std::filesystem::create_directories(server.files_dir(), ec);
  std::string folder = FilePath(server, kFolderFile);
  // Only a file that does not exist is written, so settings a client has already edited are never
  // overwritten.
  if (!std::filesystem::exists(folder, ec)) {
    platform::WriteProfileString(folder, "Server", "Enabled", "No");
    platform::WriteProfileString(folder, "Server", "TimeOut", "5");
    platform::WriteProfileString(folder, "Server", "NumPaths", "0");
  }
  std::string modem = FilePath(server, kModemFile);
  if (!std::filesystem::exists(modem, ec)) {
    platform::WriteProfileString(modem, "Server", "Enabled", "No");
    platform::WriteProfileString(modem, "Server", "TimeOut", "30");
    platform::WriteProfileString(modem, "Server", "ComPortTotal", "0");
  }
  std::string tcpip = FilePath(server, kTcpIpFile);
  if (!std::filesystem::exists(tcpip, ec)) {
    platform::WriteProfileString(tcpip, "Server", "Enabled", "No");
  }
}

}  // namespace qorv::server
