#include "cli/command_file.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "cli/line_splitter.h"
#include "cli/options.h"
#include "cli/run_command.h"
#include "platform/paths.h"

namespace cli {

CommandResult RunCommandFile(const std::string& programName, const std::string& path,
                             std::ostream& out, const RunSettings& settings) {
  const std::string localPath = platform::LocalPath(path);
  std::ifstream file(localPath, std::ios::binary);
  // A folder opens here but reads as nothing, which would pass for a completed file.
  std::error_code ignored;
  if (!file || std::filesystem::is_directory(localPath, ignored)) {
    return CommandResult::Failure("Can't open the file " + path);
  }

  std::string raw;
  for (bool first = true; std::getline(file, raw); first = false) {
    std::string_view text = TrimLineEnd(raw);
    if (first) text = StripByteOrderMark(text);
    const std::string line(text);
    if (line.find_first_not_of(' ') == std::string::npos) continue;

    CommandResult result = CommandResult::Failure(kWrongParameter);
    std::vector<std::string> args;
    // A longer line is refused whole: running its pieces as commands of their own
    // would do what nobody wrote.
    if (line.size() <= kMaxCommandLineLength &&
        SplitCommandFileLine(line, args) == SplitStatus::kOk) {
      args.insert(args.begin(), programName);
      result = RunCommand(args, out, settings);
    }
    if (result.ok) {
      out << "Command: " << line << " completed successfully" << std::endl;
    } else {
      out << "Error: " << line << std::endl << result.errorText << std::endl;
    }
  }
  return CommandResult::Success();
}

}  // namespace cli
