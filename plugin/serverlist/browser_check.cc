/*
 * Reads the system browser's version from the machine hive and accepts it when its leading number
 * is 6 or more, showing an error box otherwise.
 */
#include "plugin/serverlist/browser_check.h"

#include <cstdlib>

#include "peers/console/host/message_box.h"
#include "platform/registry.h"
#include "plugin/framework/plugin_base.h"

bool BrowserVersionSupported(const std::string& version) {
  // Comparing the first three characters as text would make "11.0" older than "6.0".
  return std::strtol(version.c_str(), nullptr, 10) >= 6;
}

bool CheckBrowser() {
  std::string version;
  if (platform::RegGetString(platform::RegRoot::kLocalMachine, "SOFTWARE\\Microsoft\\Internet Explorer\\",
                             "Version", version) != 0) {
    // When no version can be read, the check passes.
    return true;
  }
  if (BrowserVersionSupported(version)) return true;
  OstrelMessageBox(PluginString(kIdsBrowserTooOld), "", MB_OK | MB_ICONERROR);
  return false;
}
