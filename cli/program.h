// The whole program on an argument list: the modes (usage, "-f", "Discovery",
// "/PrintStringTable") and single commands, and the one place where results become
// exit codes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/command_result.h"

namespace cli {

// Exit codes, kept for the scripts that call this program: 1 when the command (or the
// whole command file) completed, 0 on usage output and on failure.
inline constexpr int kExitCompleted = 1;
inline constexpr int kExitFailed = 0;

// Runs the program for `args` (args[0] the program path as given), printing to `out`.
// Returns the exit code.
int RunProgram(const std::vector<std::string>& args, std::ostream& out,
               const RunSettings& settings);

}  // namespace cli
