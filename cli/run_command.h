// Running one command (a command line, or one line of a command file): parse, find
// the server, connect and log on, run the command, drop the connection.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/command_result.h"

namespace cli {

// `args[0]` is the program name, `args[1]` the command word. Writes only the command's
// progress lines to `out`; the caller prints the result.
CommandResult RunCommand(const std::vector<std::string>& args, std::ostream& out,
                         const RunSettings& settings);

}  // namespace cli
