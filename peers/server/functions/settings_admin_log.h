// Entries in the server's message log for administrative changes made by the
// functions of this folder: who (the logged-in administrator and the client's
// address) changed what.
#pragma once

#include <string>

#include "peers/server/store.h"

namespace qorv::server {

class Session;

// Adds an information entry "<text>" with the session's administrator as its source,
// as part of the change `tx` commits.
void LogAdminChange(Transaction& tx, Session& session, const std::string& text);

// The same for a warning or error entry (type 1 or 2).
void LogAdminProblem(Transaction& tx, Session& session, int type, const std::string& text);

}  // namespace qorv::server
