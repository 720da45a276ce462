// Trace settings from an ini file, section "nqTrace".
#pragma once

#include <string>

namespace nqtrace {

// The ini file for `path`: `path` itself when it ends in ".ini", else "nqTrace.ini" in
// its folder (either separator). For nullptr, "nqTrace.ini" beside this library.
std::string IniFileFor(const char* path);

// Applies "tracefile" (default `defaultFile`, else the default trace file), then
// "maxfilesize" (KiB; absent or without a number: the limit stays), then "trace".
void StartUpFromIni(const char* path, const char* defaultFile);

}  // namespace nqtrace
