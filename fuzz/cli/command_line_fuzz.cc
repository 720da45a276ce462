// One command-file line: split into arguments, then parsed as the command line
// "QorvServerCLI <arguments>" is. Splitting keeps the limits it promises and never
// cuts an argument; parsing never reads past the arguments it was given.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/line_splitter.h"
#include "cli/options.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line =
      cli::TrimLineEnd(std::string_view(reinterpret_cast<const char*>(data), size));
  FUZZ_CHECK(line.size() <= size);
  FUZZ_CHECK(line.empty() || (line.back() != '\n' && line.back() != '\r'));

  std::vector<std::string> args;
  cli::SplitStatus status = cli::SplitCommandFileLine(line, args);
  if (status != cli::SplitStatus::kOk) {
    FUZZ_CHECK(args.empty());
    return 0;
  }
  FUZZ_CHECK(args.size() <= cli::kMaxLineArguments);
  size_t total = 0;
  for (const std::string& arg : args) {
    FUZZ_CHECK(arg.find(' ') == std::string::npos || line.find('"') != std::string_view::npos);
    total += arg.size();
  }
  FUZZ_CHECK(total <= line.size());

  std::vector<std::string> command{"QorvServerCLI"};
  command.insert(command.end(), args.begin(), args.end());
  cli::CommandOptions options;
  if (cli::ParseCommand(command, options)) {
    FUZZ_CHECK(options.command != cli::Command::kNone);
    // "ACI" with one argument is the template mode, below the command's usual minimum.
    bool aciTemplate = options.command == cli::Command::kAci && command.size() == 3;
    FUZZ_CHECK(aciTemplate ||
               static_cast<int>(command.size()) >= cli::MinimumArgumentCount(options.command));
    for (const std::string* text : {&options.name, &options.organization, &options.configuration,
                                    &options.server, &options.login, &options.path}) {
      FUZZ_CHECK(text->size() <= cli::kMaxArgumentLength);
    }
  }
  return 0;
}
