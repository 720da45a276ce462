// The client-connection protocols: their settings files ("folder.ini", "modem.ini",
// "tcpip.ini") live among the server's transferred files, where clients fetch and
// replace them; "nqsUpdateWatchPath", "nqsServerUpdateComPorts" and
// "nqsServerUpdatePorts" check a replaced file and make it the active setting.
#pragma once

#include <string>

namespace qorv::server {

class Server;

// Writes the three settings files with their defaults where they do not exist yet
// (protocols off, a 5 second folder scan, a 30 second modem time-out).
void EnsureProtocolFiles(Server& server);

}  // namespace qorv::server
