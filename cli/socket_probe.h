// Finding the request socket of a fresh connection so discovery can ask how many
// reply bytes are waiting without blocking. The transport's descriptor is opaque and
// has no such query, so we note the sockets open before nqrConnect and take the new
// one connected to the probed port.
#pragma once

#include <set>

namespace cli {

// The file descriptors of this process that are sockets.
std::set<int> OpenSockets();

// The socket not in `before` whose peer port is `port`; -1 when there is none.
int NewSocketTo(const std::set<int>& before, int port);

// Bytes waiting to be read on `socket` (FIONREAD); 0 on failure.
int BytesWaiting(int socket);

}  // namespace cli
