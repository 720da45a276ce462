#include "cli/local_server.h"

#include <string>

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace cli {

int LocalServerPort() {
  if (platform::RegOpenKey(platform::RegRoot::kLocalMachine, kServerInstallKey) != 0) return 0;
  std::string installDir;
  platform::RegGetString(platform::RegRoot::kLocalMachine, kServerInstallKey, "InstallDir",
                         installDir);
  const std::string iniPath = platform::JoinPath(installDir, "HrwServer.ini");
  const int port = platform::GetProfileInt(iniPath, "HRWServer", "Port", 1900);
  // The socket layer would keep only the low 16 bits and reach another port.
  return port >= 1 && port <= 65535 ? port : 0;
}

}  // namespace cli
