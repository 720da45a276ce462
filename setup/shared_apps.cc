/*
 * Finds the shared-applications folder: the PATH setting of section QN_APPS in qni.ini under the
 * Windows folder, or else C:\QN_APPSW on the drive of the program files folder. DriveRoot reduces
 * a folder to its drive root.
 */
#include "setup/shared_apps.h"

#include <cctype>

#include "platform/paths.h"
#include "platform/profile.h"
#include "setup/console_keys.h"
#include "setup/text.h"

namespace ostrel {

std::string DefaultSharedAppsFolder() {
  std::string folder = "C:\\QN_APPSW";
  std::string programFiles;
  if (ReadMachineString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                        programFiles) &&
      !programFiles.empty() && std::isalpha(static_cast<unsigned char>(programFiles[0]))) {
    // Only the drive letter is taken, so D:\Program Files gives D:\QN_APPSW.
    folder[0] = programFiles[0];
  }
  return folder;
}

std::string SharedAppsFolder() {
  return platform::GetProfileString(platform::WindowsFolder() + "/qni.ini", "QN_APPS", "PATH",
                                    DefaultSharedAppsFolder());
}

std::string DriveRoot(std::string_view folder) {
  if (folder.size() >= 2 && folder[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(folder[0]))) {
    return UpperAscii(folder.substr(0, 1)) + ":\\";
  }
  return UpperAscii(folder.substr(0, 3));
}

}  // namespace ostrel
