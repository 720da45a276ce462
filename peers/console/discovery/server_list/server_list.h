// The console's server list as the programs beside the plug-in keep it: the key
// "Software\Quintaris\Calvara Pelloric Admin Gui\Servers" of the user hive, one
// subkey per server with the string values "Server", "Port" and "Comment".
// New entries are written as the console's new-server page writes them: the name in
// upper case, under the first free subkey "Server1", "Server2", ...; a name that is
// listed already (compared without regard to case) is left as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace serverlist {

inline constexpr char kServerListKey[] = "Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers";
inline constexpr char kDefaultPort[] = "1900";

struct ServerEntry {
  std::string server;
  std::string port = kDefaultPort;
  std::string comment;
};

// The registry path of the list's subkey `subkey` ("...\Servers\Server3").
std::string SubkeyPath(const std::string& subkey);

// The subkey whose "Server" is `name` without regard to case; "" when none.
std::string ListedSubkey(std::string_view name);

// The first "Server%d" that no subkey bears (compared without regard to case, as the
// registry opens key names).
std::string FreeSubkey();

// The listed entries in subkey order. Subkeys without "Server" are left out; a
// missing "Port" reads as "1900", a missing "Comment" as empty.
std::vector<ServerEntry> ReadServerList();

// The name as the list stores a new entry: ASCII letters upper-cased, blanks trimmed.
std::string ListName(std::string_view name);

struct AddResult {
  enum class Outcome { kAdded, kAlreadyListed, kNoName };
  Outcome outcome = Outcome::kNoName;
  std::string server;  // the name as stored (ListName)
  std::string port;
  std::string subkey;  // kAdded: the subkey written ("Server3")
};

// Adds `entries` in order, each as the new-server page would (an empty port becomes
// "1900"), writing every new subkey in one update of the user hive. Fills `results`
// one per entry. False, with `error` set and nothing written, when the hive cannot
// be written.
bool AddServers(const std::vector<ServerEntry>& entries, std::vector<AddResult>& results,
                std::string& error);

}  // namespace serverlist
