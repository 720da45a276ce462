/*
 * Reads and writes the user's server list through the serverlist library's subkey helpers and the
 * platform registry. It gives ports as numbers and sorts entries by name. Both save functions
 * share WriteEntry, which finds or picks the subkey and writes the values. RemoveServerEntry also
 * clears the host's remembered password in CALVARA_STG under StoredPasswordKey, which joins the
 * ConsoleUserName login name with the host.
 */
#include "plugin/serverlist/server_list.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "peers/console/discovery/server_list/server_list.h"
#include "peers/console/host/host_services.h"
#include "platform/profile.h"
#include "platform/registry.h"

using platform::RegRoot;

namespace {

constexpr const char* kLocalServerKey = "Software\\Quintaris\\Calvara Pelloric Server\\CurrentVersion";

bool ReadValue(const std::string& subkey, const char* value, std::string& out) {
  return platform::RegGetString(RegRoot::kCurrentUser, serverlist::SubkeyPath(subkey), value, out) == 0;
}

// Parses leading decimal digits only: "19x" gives 19 and text with no digits gives 0, so nothing
// is rejected here.
unsigned PortNumber(const std::string& text) {
  return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
}

// Steps shared by both saving paths once the name is final.
bool WriteEntry(const std::string& name, const std::string& port, const std::string& comment,
                ServerSaveMode mode) {
  // An existing subkey for the name decides the case: mode new refuses it and takes a free subkey
  // instead, while mode edit needs it and leaves its "Server" value untouched, so only port and
  // comment change.
  std::string subkey = serverlist::ListedSubkey(name);
  if (mode == ServerSaveMode::kNew) {
    if (!subkey.empty()) return false;
    subkey = serverlist::FreeSubkey();
  } else if (subkey.empty()) {
    return false;  // nothing to edit: the entry went away meanwhile
  }
  std::string key = serverlist::SubkeyPath(subkey);
  if (platform::RegCreateKey(RegRoot::kCurrentUser, key) != 0) return false;
  bool ok = true;
  if (mode == ServerSaveMode::kNew) ok = platform::RegSetString(RegRoot::kCurrentUser, key, "Server", name) == 0;
  ok = ok && platform::RegSetString(RegRoot::kCurrentUser, key, "Port", port) == 0;
  ok = ok && platform::RegSetString(RegRoot::kCurrentUser, key, "Comment", comment) == 0;
  return ok;
}

}  // namespace

std::vector<ServerEntry> ReadServerList() {
  std::vector<ServerEntry> entries;
  // Creating the key when it is absent lets a first run start from an empty list; when even that
  // is refused the result is empty.
  if (platform::RegCreateKey(RegRoot::kCurrentUser, kServerListKey) != 0) return entries;
  for (const serverlist::ServerEntry& listed : serverlist::ReadServerList()) {
    entries.push_back({listed.server, PortNumber(listed.port), listed.comment});
  }
  // In order of the names without regard to case; equal names keep the registry's order.
  std::stable_sort(entries.begin(), entries.end(), [](const ServerEntry& a, const ServerEntry& b) {
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  return entries;
}

bool SaveServerEntry(std::string& name, const std::string& port, const std::string& comment,
                     ServerSaveMode mode) {
  // Upper-cased in place before the checks, so the caller sees "lab1" come back as "LAB1", or an
  // empty name when nothing was saved.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (name.empty() || port.empty()) {
    name.clear();
    return false;
  }
  return WriteEntry(name, port, comment, mode);
}

bool SaveServerEntryAsIs(const std::string& name, const std::string& port, const std::string& comment) {
  if (name.empty() || port.empty()) return false;
  return WriteEntry(name, port, comment, ServerSaveMode::kNew);
}

bool RemoveServerEntry(const std::string& host, unsigned port) {
  bool removed = false;
  for (const std::string& subkey : platform::RegSubKeys(RegRoot::kCurrentUser, kServerListKey)) {
    std::string server, portText;
    if (!ReadValue(subkey, "Server", server) || server != host) continue;
    // A subkey without "Port" counts as the default port, so a host saved without one matches a
    // request for 1900.
    unsigned stored = ReadValue(subkey, "Port", portText) ? PortNumber(portText) : kDefaultServerPort;
    if (stored != port) continue;
    removed = platform::RegDeleteKey(RegRoot::kCurrentUser, serverlist::SubkeyPath(subkey), true) == 0;
    break;
  }
  // Runs whether or not a subkey was deleted, so the password is cleared even when the entry was
  // already gone.
  OstrelWriteProfileString("CALVARA_STG", StoredPasswordKey(host), "");
  return removed;
}

void AddLocalServer() {
  std::string serverName, installDir;
  if (platform::RegGetString(RegRoot::kLocalMachine, kLocalServerKey, "ServerName", serverName) != 0 ||
      platform::RegGetString(RegRoot::kLocalMachine, kLocalServerKey, "InstallDir", installDir) != 0) {
    return;
  }
  size_t cut = installDir.find_last_of("\\/");
  // The ini sits in the parent of the install path's last component: "/opt/srv/bin" is cut after
  // "/opt/srv/" and gives "/opt/srv/hrwserver.ini"; a path with no separator leaves just
  // "hrwserver.ini".
  std::string ini = (cut == std::string::npos ? std::string() : installDir.substr(0, cut + 1)) + "hrwserver.ini";
  std::string port = platform::GetProfileString(ini, "HRWSERVER", "Port", "");
  if (!port.empty()) SaveServerEntryAsIs(serverName, port, "");
}

std::string ConsoleUserName() {
  std::string name;
  // The login name of the effective user comes first; USER is only the fallback when the password
  // database has no entry or gives an empty name.
  if (const passwd* entry = getpwuid(geteuid())) name = entry->pw_name;
  if (name.empty()) {
    const char* user = std::getenv("USER");
    name = user ? user : "";
  }
  return name.substr(0, 200);
}

std::string StoredPasswordKey(const std::string& host) { return ConsoleUserName() + "\\" + host; }
