// The user and organization commands. Each runs on a logged-on connection, writes
// nothing but its progress lines to `out`, and returns the result main prints.
#pragma once

#include <ostream>

#include "cli/command_result.h"
#include "cli/options.h"
#include "transport/nqrpc.h"

namespace cli {

// "nqsGetNewUserID", "nqsGetDefaultConfigName" without -c, "nqsAddNewUser", and with -p
// "nqsSetUserInfo". A refused add is undone with "nqsDeleteUser" unless the server's
// text holds "[60025]"; a refused -p is undone too.
CommandResult RunAddUser(const CommandOptions& options, ConnectDescr* cd, std::ostream& out);

// "nqsAddNewOrganization" with the name and the parent (default "My Organization").
CommandResult RunAddOrg(const CommandOptions& options, ConnectDescr* cd, std::ostream& out);

// "nqsDeleteUser" with the name.
CommandResult RunDeleteUser(const CommandOptions& options, ConnectDescr* cd, std::ostream& out);

// "nqsMoveNode" with the name and the -o organization.
CommandResult RunChangeOrg(const CommandOptions& options, ConnectDescr* cd, std::ostream& out);

}  // namespace cli
