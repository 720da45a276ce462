/*
 * Answers whether the console can be installed: the system version first, then the browser's
 * registry version, whose leading number atoi reads ("5.50" gives 5, passing).
 */
#include "setup/prereqs.h"

#include <cstdlib>
#include <string>

#include "setup/console_keys.h"
#include "setup/os_version.h"

namespace ostrel {

int CheckPrerequisites() {
  OsVersion os = CurrentOsVersion();
  if (os.ntFamily && os.major == 3) return kSystemNotSupported;
  std::string version;
  if (!ReadMachineString("SOFTWARE\\Microsoft\\Internet Explorer", "Version", version)) {
    return kBrowserTooOld;
  }
  return std::atoi(version.c_str()) > 4 ? 0 : kBrowserTooOld;
}

}  // namespace ostrel
