/*
 * Writes the data folder and the computer name under kServerKey on the local machine root, then
 * the port into HrwServer.ini in that folder. Either failure returns false with `error` set, and a
 * registry failure leaves the ini file unwritten.
 */
#include "peers/server/registration.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace qorv::server {

bool RegisterInstallation(const std::string& data_dir, int port, std::string& error) {
  using platform::RegRoot;
  std::string install_dir = data_dir;
  // An empty `data_dir` becomes "/".
  if (install_dir.empty() || install_dir.back() != '/') install_dir += '/';
  if (platform::RegSetString(RegRoot::kLocalMachine, kServerKey, "InstallDir", install_dir) != 0 ||
      platform::RegSetString(RegRoot::kLocalMachine, kServerKey, "ServerName",
                             platform::ComputerName()) != 0) {
    error = "cannot write the registry key " + std::string(kServerKey);
    return false;
  }
  if (!platform::WriteProfileString(install_dir + "HrwServer.ini", "HRWServer", "Port",
                                    std::to_string(port))) {
    error = "cannot write " + install_dir + "HrwServer.ini";
    return false;
  }
  return true;
}

}  // namespace qorv::server
