// MoveUser: the source server exports a user to the destination server and reports
// its progress file by file.
#pragma once

#include <ostream>

#include "cli/command_result.h"
#include "cli/options.h"
#include "transport/nqrpc.h"

namespace cli {

// Logs on to the destination (-d) to check the account there, grants the move of the
// user from the source server ("nqsGrantUserMove~~user~~source server": the source
// holds no account of the destination's) and drops that connection. Must run while no
// source connection is listed: the transport hands back a listed connection for a host
// name it knows, whatever the port.
CommandResult GrantMoveOnDestination(const CommandOptions& options);

// "nqsExportUserToServer" on the source `cd` (the destination already checked) and
// follows the server's progress messages, printing a line per new percentage, until
// "quit".
CommandResult RunMoveUser(const CommandOptions& options, ConnectDescr* cd, std::ostream& out);

// Running percentage of a move: kind 0 sets the total, kind 1 adds to the sum.
class MoveProgress {
 public:
  // Returns the percentage to print after a "DisplayProc" of `kind` with `value`, or
  // -1 when nothing is to be printed (not above the last one printed, or above 100).
  int Update(int kind, unsigned long value);

 private:
  unsigned long long total_ = 0;
  unsigned long long sum_ = 0;
  unsigned long long lastPrinted_ = 0;
};

}  // namespace cli
