// Server-wide commands: delete every user, stop and start package processing.
#pragma once

#include <ostream>

#include "cli/command_result.h"
#include "cli/options.h"
#include "transport/nqrpc.h"

namespace cli {

// "nqsDeleteAllUsers". Runs on a connection that is not logged on: main checks the
// fixed access code in place of a logon.
CommandResult RunDeleteAllUsers(const CommandOptions& options, ConnectDescr* cd, std::ostream& out);

// "nqsFreeze" / "nqsUnFreeze".
CommandResult RunStopPkg(const CommandOptions& options, ConnectDescr* cd, std::ostream& out);
CommandResult RunStartPkg(const CommandOptions& options, ConnectDescr* cd, std::ostream& out);

}  // namespace cli
