// Splitting one line of a command file into arguments. Pure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The longest command-file line we run, without its line break.
inline constexpr size_t kMaxCommandLineLength = 254;
// The most arguments one command-file line may hold.
inline constexpr size_t kMaxLineArguments = 19;

enum class SplitStatus { kOk, kTooManyArguments, kArgumentTooLong, kNulByte };

// Splits `line` at blanks: runs of blanks count as one; a double-quoted stretch is
// part of one argument, without its quotes (an unclosed quote runs to the end of the
// line). A NUL byte refuses the line: the argument would reach the server cut at it.
// On kOk `args` holds the arguments; otherwise `args` is empty, never cut.
SplitStatus SplitCommandFileLine(std::string_view line, std::vector<std::string>& args);

// Where one argument of a line stands: [begin, end), its quotes included.
struct ArgumentSpan {
  size_t begin;
  size_t end;
};

// Splits as SplitCommandFileLine does, without its limits, and gives in `spans` where
// each argument stands in `line`.
void SplitWithSpans(std::string_view line, std::vector<std::string>& args,
                    std::vector<ArgumentSpan>& spans);

// `firstLine` without the UTF-8 byte-order mark that editors put at the start of a
// file saved as UTF-8.
std::string_view StripByteOrderMark(std::string_view firstLine);

// Removes trailing line feeds and carriage returns.
std::string_view TrimLineEnd(std::string_view line);

}  // namespace cli
