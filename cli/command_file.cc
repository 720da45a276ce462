#include "cli/command_file.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "cli/line_splitter.h"
#include "cli/options.h"
#include "cli/run_command.h"
#include "platform/paths.h"

namespace cli {
namespace {

constexpr char kMaskedPassword[] = "********";

// `line` with its passwords masked, every other character as written.
std::string ReportedLine(const std::string& line, const std::string& programName) {
  std::vector<std::string> args;
  std::vector<ArgumentSpan> spans;
  SplitWithSpans(line, args, spans);
  // The positions count the program name, as the command line does.
  args.insert(args.begin(), programName);
  const std::vector<size_t> secrets = PasswordPositions(args);
  std::string reported = line;
  // From the end, so the earlier spans stay where they were.
  for (auto it = secrets.rbegin(); it != secrets.rend(); ++it) {
    const ArgumentSpan& span = spans[*it - 1];
    reported.replace(span.begin, span.end - span.begin, kMaskedPassword);
  }
  return reported;
}

// Administrators comment their command files with lines that begin with "#".
bool IsComment(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  return first != std::string::npos && line[first] == '#';
}

}  // namespace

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
    if (line.find_first_not_of(' ') == std::string::npos || IsComment(line)) continue;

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
      out << "Command: " << ReportedLine(line, programName) << " completed successfully"
          << std::endl;
    } else {
      out << "Error: " << ReportedLine(line, programName) << std::endl
          << result.errorText << std::endl;
    }
  }
  return CommandResult::Success();
}

}  // namespace cli
