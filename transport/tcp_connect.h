// Opening a TCP connection the way the transport does: the host as a dotted IPv4
// address first, else by name (first IPv4 address). Blocking; no time-out.
#pragma once

#include <string>

namespace nqrpc {

// The connected socket, or -1 with `code` set to the Windows socket code of the
// failing step (also made the thread's last error). A port outside 1..65535 is
// refused as an address that is not available.
int ConnectTcp(const std::string& host, int port, int& code);

}  // namespace nqrpc
