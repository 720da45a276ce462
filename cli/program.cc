/*
 * Chooses what the program does from args[1]: a usage text, a command file ("-f"), "Discovery",
 * "/PrintStringTable" or else one command through RunCommand. Results of the modes pass through
 * ModeExit, which prints only a failure's text. A single command also prints a success line. Every
 * path returns kExitCompleted or kExitFailed.
 */
#include "cli/program.h"

#include <strings.h>

#include "cli/command_file.h"
#include "cli/discovery.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/run_command.h"
#include "cli/string_table.h"
#include "cli/usage.h"

namespace cli {
namespace {

bool Is(const std::string& arg, const char* word) {
  return strcasecmp(arg.c_str(), word) == 0;
}

// A program mode's result: only its failure text is printed.
int ModeExit(const CommandResult& result, std::ostream& out) {
  if (result.ok) return kExitCompleted;
  out << result.errorText << std::endl;
  return kExitFailed;
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, std::ostream& out,
               const RunSettings& settings) {
  const size_t argc = args.size();
  // The name shown in usage; a fallback is used when even args[0] is absent.
  const std::string program = argc > 0 ? args[0] : "QorvServerCLI";
  // Usage output counts as failure for the exit code.
  if (argc <= 1 || (argc == 2 && args[1] == "?")) {
    WriteUsage(program, out);
    out.flush();
    return kExitFailed;
  }
  if (argc == 2 && args[1] == "??") {
    WritePackageUsage(out);
    out.flush();
    return kExitFailed;
  }

  const std::string& word = args[1];
  // Both modes take exactly one value: "prog -f cmds.txt" has 3 arguments.
  if (Is(word, "-f") || Is(word, "Discovery")) {
    if (argc != 3) return ModeExit(CommandResult::Failure(kWrongParameter), out);
    if (Is(word, "-f")) return ModeExit(RunCommandFile(program, args[2], out, settings), out);
    return ModeExit(RunDiscovery(args[2], out, settings), out);
  }
  if (Is(word, "/PrintStringTable")) {
    if (argc != 2) return ModeExit(CommandResult::Failure(kWrongParameter), out);
    // Printing the table always reports completion.
    WriteStringTable(Messages(), out);
    return kExitCompleted;
  }

  const CommandResult result = RunCommand(args, out, settings);
  if (result.ok) {
    out << "Command completed successfully." << std::endl;
    return kExitCompleted;
  }
  out << result.errorText << std::endl;
  return kExitFailed;
}

}  // namespace cli
