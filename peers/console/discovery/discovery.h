// One run of the discovery program: gather the targets, probe them, add the servers
// that answered to the console's server list, and report each step to `out`.
#pragma once

#include <ostream>

#include "peers/console/discovery/options.h"

namespace discovery {

// Exit codes of the program.
enum ExitCode : int { kDone = 0, kListNotWritten = 1, kBadArgument = 2 };

// Runs discovery with `options` (the configured targets must already be added).
// Returns kDone whether or not anything was found; kBadArgument when a name or range
// (given or configured) is malformed, the others probed all the same;
// kListNotWritten when the list cannot be written.
int RunDiscovery(const Options& options, std::ostream& out);

}  // namespace discovery
