#include "plugin/serverlist/server_list.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "peers/console/host/host_services.h"
#include "platform/profile.h"
#include "platform/registry.h"

using platform::RegRoot;

namespace {

constexpr const char* kLocalServerKey = "Software\\Quintaris\\Calvara Pelloric Server\\CurrentVersion";

std::string SubKeyPath(const std::string& subkey) { return std::string(kServerListKey) + "\\" + subkey; }

bool ReadValue(const std::string& subkey, const char* value, std::string& out) {
  return platform::RegGetString(RegRoot::kCurrentUser, SubKeyPath(subkey), value, out) == 0;
}

// Subkey names ordered by their "Server" value; subkeys without one are left out.
std::vector<std::pair<std::string, std::string>> OrderedSubKeys() {
  std::vector<std::pair<std::string, std::string>> ordered;  // subkey, server
  if (platform::RegCreateKey(RegRoot::kCurrentUser, kServerListKey) != 0) return ordered;
  for (const std::string& subkey : platform::RegSubKeys(RegRoot::kCurrentUser, kServerListKey)) {
    std::string server;
    if (!ReadValue(subkey, "Server", server)) continue;
    auto greater = std::find_if(ordered.begin(), ordered.end(), [&](const auto& placed) {
      return strcasecmp(placed.second.c_str(), server.c_str()) > 0;
    });
    ordered.insert(greater, {subkey, server});
  }
  return ordered;
}

// The subkey whose "Server" equals `name` without regard to case; "" when none.
std::string FindSubKey(const std::string& name) {
  for (const std::string& subkey : platform::RegSubKeys(RegRoot::kCurrentUser, kServerListKey)) {
    std::string server;
    if (ReadValue(subkey, "Server", server) && strcasecmp(server.c_str(), name.c_str()) == 0) {
      return subkey;
    }
  }
  return "";
}

// The first "Server%d" no subkey bears. Key names are compared without regard to case,
// as the registry opens them: an exact comparison would pick "Server1" beside an
// existing "server1" and overwrite that entry.
std::string FreeSubKeyName() {
  std::vector<std::string> taken = platform::RegSubKeys(RegRoot::kCurrentUser, kServerListKey);
  for (int number = 1;; ++number) {
    std::string candidate = "Server" + std::to_string(number);
    auto same = [&](const std::string& name) { return strcasecmp(name.c_str(), candidate.c_str()) == 0; };
    if (std::none_of(taken.begin(), taken.end(), same)) return candidate;
  }
}

// Steps shared by both saving paths once the name is final.
bool WriteEntry(const std::string& name, const std::string& port, const std::string& comment,
                ServerSaveMode mode) {
  std::string subkey = FindSubKey(name);
  if (mode == ServerSaveMode::kNew) {
    if (!subkey.empty()) return false;
    subkey = FreeSubKeyName();
  } else if (subkey.empty()) {
    return false;  // nothing to edit: the entry went away meanwhile
  }
  std::string key = SubKeyPath(subkey);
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
  for (const auto& [subkey, server] : OrderedSubKeys()) {
    ServerEntry entry;
    entry.name = server;
    std::string port;
    entry.port = ReadValue(subkey, "Port", port)
                     ? static_cast<unsigned>(std::strtoul(port.c_str(), nullptr, 10))
                     : kDefaultServerPort;
    ReadValue(subkey, "Comment", entry.comment);
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool SaveServerEntry(std::string& name, const std::string& port, const std::string& comment,
                     ServerSaveMode mode) {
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
    unsigned stored = ReadValue(subkey, "Port", portText)
                          ? static_cast<unsigned>(std::strtoul(portText.c_str(), nullptr, 10))
                          : kDefaultServerPort;
    if (stored != port) continue;
    removed = platform::RegDeleteKey(RegRoot::kCurrentUser, SubKeyPath(subkey), true) == 0;
    break;
  }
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
  std::string ini = (cut == std::string::npos ? std::string() : installDir.substr(0, cut + 1)) + "hrwserver.ini";
  std::string port = platform::GetProfileString(ini, "HRWSERVER", "Port", "");
  if (!port.empty()) SaveServerEntryAsIs(serverName, port, "");
}

std::string ConsoleUserName() {
  std::string name;
  if (const passwd* entry = getpwuid(geteuid())) name = entry->pw_name;
  if (name.empty()) {
    const char* user = std::getenv("USER");
    name = user ? user : "";
  }
  return name.substr(0, 200);
}

std::string StoredPasswordKey(const std::string& host) { return ConsoleUserName() + "\\" + host; }
