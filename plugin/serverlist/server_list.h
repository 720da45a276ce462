// The user's server list: one registry subkey per server under the user hive's
// "Software\Quintaris\Calvara Pelloric Admin Gui\Servers", with the string values
// "Server" (host name), "Port" (decimal, 1900 when missing) and "Comment". The
// discovery program and the command-line program share this list; the registry format
// has its one home in the list library beside the discovery program, and this is the
// plug-in's view of it.
#pragma once

#include <string>
#include <vector>

#include "peers/console/discovery/server_list/server_list.h"

inline constexpr const char* kServerListKey = serverlist::kServerListKey;
constexpr unsigned kDefaultServerPort = 1900;

struct ServerEntry {
  std::string name;
  unsigned port = kDefaultServerPort;
  std::string comment;
};

// The list ordered by server name without regard to case; equal names keep the
// registry's order. A subkey without "Server" is skipped. Empty when the key cannot be
// opened or created.
std::vector<ServerEntry> ReadServerList();

enum class ServerSaveMode { kNew, kEdit };

// Saves an entry from the new-server page. `name` is upper-cased first (and cleared
// when nothing is saved because it or `port` is empty). Mode new writes nothing when a
// subkey of that server (case-insensitive) exists, else makes "Server<n>" with the
// smallest free n; mode edit rewrites the matching subkey's port and comment. True
// when something was written.
bool SaveServerEntry(std::string& name, const std::string& port, const std::string& comment,
                     ServerSaveMode mode);

// Like SaveServerEntry in mode new, but keeps the name as it is (the local server).
bool SaveServerEntryAsIs(const std::string& name, const std::string& port, const std::string& comment);

// Deletes the subkey whose "Server" is `host` exactly and whose "Port" is `port`, then
// empties the remembered password of `host` (CALVARA_STG). True when a subkey went.
bool RemoveServerEntry(const std::string& host, unsigned port);

// Adds the server installed on this machine (machine hive "Software\Quintaris\Calvara
// Pelloric Server\CurrentVersion": "ServerName", "InstallDir"; the port from section
// "HRWSERVER" of "hrwserver.ini" beside the install folder) when all are there. Silent.
void AddLocalServer();

// The console user's name (the operating-system login name, at most 200 characters).
std::string ConsoleUserName();
// The profile key of `host`'s remembered password: user name, "\", host.
std::string StoredPasswordKey(const std::string& host);
