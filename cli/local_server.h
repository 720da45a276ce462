// Where the server installed on this computer listens.
#pragma once

namespace cli {

inline constexpr char kServerInstallKey[] =
    "SOFTWARE\\Quintaris\\Calvara Pelloric Server\\CurrentVersion";

// The port in "HrwServer.ini" (section "HRWServer", key "Port", default 1900) in the
// folder that the machine-wide installation key's "InstallDir" names; 0 when that key
// cannot be opened or the port is not from 1 to 65535.
int LocalServerPort();

}  // namespace cli
