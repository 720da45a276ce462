// ACI: has the server build client-deployment packages from a parameter file.
#pragma once

#include <ostream>

#include "cli/command_result.h"
#include "cli/options.h"
#include "transport/nqrpc.h"

namespace cli {

// Checks the parameter file (-p), uploads its client list, sends "nqsACIManageSend"
// with the 22 fields the server expects, then asks "nqsACIGetProgress" every
// `settings.aciPollIntervalMs`, printing each answer, until 100 (success) or -1.
CommandResult RunAci(const CommandOptions& options, ConnectDescr* cd, std::ostream& out,
                     const RunSettings& settings);

// "ACI -p": writes the parameter file template into the current folder.
CommandResult RunAciTemplate(const CommandOptions& options, std::ostream& out);

}  // namespace cli
