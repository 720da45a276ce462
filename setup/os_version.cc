#include "setup/os_version.h"

#include <cstdlib>
#include <string>

#include "setup/text.h"

namespace ostrel {

OsVersion CurrentOsVersion() {
  OsVersion version;
  const char* env = std::getenv("QORV_WINDOWS_VERSION");
  if (!env || !*env) return version;
  std::string text(env);
  size_t blank = text.find(' ');
  if (blank == std::string::npos) return version;
  // Anything but an unreadable setting is taken as given; a malformed one keeps the
  // default rather than passing for an old system.
  char* end = nullptr;
  long major = std::strtol(text.c_str() + blank + 1, &end, 10);
  if (end == text.c_str() + blank + 1 || major <= 0) return version;
  version.ntFamily = EqualsIgnoreCase(text.substr(0, blank), "NT");
  version.major = static_cast<int>(major);
  return version;
}

}  // namespace ostrel
