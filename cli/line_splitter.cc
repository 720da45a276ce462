/*
 * Splits command-file lines into arguments, recording where each stands in the line, and trims
 * line ends and a leading byte-order mark. SplitCommandFileLine adds the NUL and size limits on
 * top of SplitWithSpans.
 */
#include "cli/line_splitter.h"

#include "cli/options.h"

namespace cli {

void SplitWithSpans(std::string_view line, std::vector<std::string>& args,
                    std::vector<ArgumentSpan>& spans) {
  args.clear();
  spans.clear();
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  size_t begin = 0;
  for (size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    // An argument starts at its first non-blank character, or at a blank inside quotes; quotes
    // belong to the span but not to the text, so `a "b c"` gives "a" at [0,1) and "b c" at [2,7).
    if (!inArgument && (c != ' ' || quoted)) begin = at;
    if (c == '"') {
      quoted = !quoted;
      inArgument = true;  // "" is an (empty) argument of its own
    } else if (c == ' ' && !quoted) {
      if (inArgument) {
        args.push_back(std::move(current));
        spans.push_back({begin, at});
      }
      current.clear();
      inArgument = false;
    } else {
      current.push_back(c);
      inArgument = true;
    }
  }
  if (inArgument) {
    args.push_back(std::move(current));
    spans.push_back({begin, line.size()});
  }
}

SplitStatus SplitCommandFileLine(std::string_view line, std::vector<std::string>& args) {
  args.clear();
  if (line.find('\0') != std::string_view::npos) return SplitStatus::kNulByte;
  std::vector<ArgumentSpan> spans;
  SplitWithSpans(line, args, spans);

  SplitStatus status = SplitStatus::kOk;
  if (args.size() > kMaxLineArguments) status = SplitStatus::kTooManyArguments;
  for (const std::string& arg : args) {
    // Every limit is checked; when several fail, an overlong argument is the status reported.
    if (arg.size() > kMaxArgumentLength) status = SplitStatus::kArgumentTooLong;
  }
  if (status != SplitStatus::kOk) args.clear();
  return status;
}

std::string_view StripByteOrderMark(std::string_view firstLine) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (firstLine.substr(0, kMark.size()) == kMark) firstLine.remove_prefix(kMark.size());
  return firstLine;
}

std::string_view TrimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace cli
