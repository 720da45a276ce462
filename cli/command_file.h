// "-f <file>": runs each line of a text file as one command.
#pragma once

#include <ostream>
#include <string>

#include "cli/command_result.h"

namespace cli {

// Runs every line of `path` as a command after `programName`, printing "Command: <line>
// completed successfully" or "Error: <line>" and the error text; the printed line has
// its passwords (of -l, -d and the user's) masked. Lines longer than 254 characters,
// with more than 19 arguments or an argument over 255 characters are refused with
// "wrong parameter"; blank lines and comment lines (first non-blank "#") are skipped. Fails only when the file
// cannot be opened ("Can't open the file <path>").
CommandResult RunCommandFile(const std::string& programName, const std::string& path,
                             std::ostream& out, const RunSettings& settings);

}  // namespace cli
