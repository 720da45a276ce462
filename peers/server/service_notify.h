// What the server tells a service manager (systemd's notification socket, named by
// NOTIFY_SOCKET) about its state. Without a manager these do nothing.
#pragma once

namespace qorv::server {

// The server listens on `port` and serves: "READY=1" with a status line.
void NotifyReady(int port);

// The server has begun to stop and is finishing the calls in progress: "STOPPING=1".
void NotifyStopping();

}  // namespace qorv::server
