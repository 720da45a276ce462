// The program's help texts, written verbatim (the line breaks are part of the texts).
#pragma once

#include <ostream>
#include <string_view>

namespace cli {

// Full usage, for no arguments or "?". `programPath` is argv[0] as given; it is shown
// upper-cased.
void WriteUsage(std::string_view programPath, std::ostream& out);

// The package-processing commands, for "??".
void WritePackageUsage(std::ostream& out);

}  // namespace cli
