// The discovery table: the backup servers this server knows, itself first, then every
// server it has moved users to or imported users from.
#pragma once

#include <string>

#include "peers/server/store.h"

namespace qorv::server {

// Records (or refreshes) a server reached at host:port that answered `version`.
void RememberServer(Transaction& tx, const std::string& host, int port, const std::string& version);

}  // namespace qorv::server
