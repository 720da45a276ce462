// Importing a ".reg" file (such as "servers.reg" of the command-line discovery) into
// the console's server list. Only the list is ever written: a file with any key
// outside it, a deletion, or a value of the list key itself is refused whole. Each
// entry is added as the new-server page adds it (see server_list.h).
#pragma once

#include <string>
#include <vector>

#include "peers/console/discovery/server_list/server_list.h"

namespace serverlist {

// Reads and checks the file at `path` (local or drive-letter form). On success fills
// `entries` with one entry per subkey of the list, in file order ("Server" empty
// where the subkey names none; a missing "Port" is "1900"). False with `error` set
// when the file cannot be read, is not a registry file, or reaches beyond the list.
bool ReadServerListFile(const std::string& path, std::vector<ServerEntry>& entries,
                        std::string& error);

// The whole import: reads, checks and adds. `report` gets one line per entry and a
// closing line; on failure the one line of the error. True when the file was taken
// (even if every server in it was listed already).
bool ImportServerListFile(const std::string& path, std::string& report);

}  // namespace serverlist
