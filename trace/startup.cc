/*
 * Reads the trace settings from the "nqTrace" section of an ini file and hands them to the trace
 * state: the file name first, then the size limit, then the switch. IniFileFor picks the ini from
 * the caller's path, or from the file of the module holding this code. ParseKilobytes turns the
 * size text into bytes. The switch is set last, so lines written once it is on already go to the
 * configured file under the configured limit.
 */
#include "trace/startup.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/paths.h"
#include "platform/profile.h"
#include "trace/trace_state.h"

namespace nqtrace {
namespace {

constexpr char kSection[] = "nqTrace";
constexpr char kIniFileName[] = "nqTrace.ini";

// KiB as written in the ini to bytes. False when the text holds no number.
bool ParseKilobytes(const std::string& text, long long& bytes) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  long long kilobytes = strtoll(start, &end, 10);
  // strtoll skips leading blanks and stops at the first non-digit, so "512KB" gives 512 KiB =
  // 524288 bytes. "abc" gives false, and the limit stays as it was.
  if (end == start) return false;
  // Clamping before the multiplication keeps it from overflowing long long.
  if (kilobytes > LLONG_MAX / 1024) kilobytes = LLONG_MAX / 1024;
  if (kilobytes < LLONG_MIN / 1024) kilobytes = LLONG_MIN / 1024;
  bytes = kilobytes * 1024;
  return true;
}

}  // namespace

std::string IniFileFor(const char* path) {
  std::string base =
      path != nullptr ? path : platform::ModuleFileName(reinterpret_cast<const void*>(&IniFileFor));
  size_t dot = base.rfind('.');
  // Only a caller's path can be the ini itself, never the module file. The comparison ignores
  // case, so ".INI" counts. "stub.ini.bak" ends in ".bak" and falls through to the folder rule.
  if (path != nullptr && dot != std::string::npos && strcasecmp(base.c_str() + dot, ".ini") == 0) {
    return base;
  }
  // Either separator counts. With none, the result is the bare "nqTrace.ini", relative to the
  // working folder.
  size_t separator = base.find_last_of("/\\");
  std::string folder = separator == std::string::npos ? "" : base.substr(0, separator + 1);
  return folder + kIniFileName;
}

void StartUpFromIni(const char* path, const char* defaultFile) {
  std::string ini = IniFileFor(path);
  // An empty defaultFile is treated like nullptr.
  std::string_view fallback =
      defaultFile != nullptr && defaultFile[0] != '\0' ? defaultFile : kDefaultTraceFile;
  std::string traceFile = platform::GetProfileString(ini, kSection, "tracefile", fallback);
  SetTraceFile(traceFile.c_str());

  std::string maxFileSize = platform::GetProfileString(ini, kSection, "maxfilesize", "");
  long long limit = 0;
  // An absent key comes back as "", which leaves the limit unchanged.
  if (!maxFileSize.empty() && ParseKilobytes(maxFileSize, limit)) SetSizeLimit(limit);

  std::string trace = platform::GetProfileString(ini, kSection, "trace", "0");
  // Only the exact text "1" turns tracing on. " 1" or "yes" switch it off.
  SetTraceSwitch(trace == "1" ? 1 : 0);
}

}  // namespace nqtrace
