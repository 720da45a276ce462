/*
 * Reports to a service manager through sd_notify when the server is ready and when it begins to
 * stop.
 */
#include "peers/server/service_notify.h"

#include <systemd/sd-daemon.h>

#include <string>

namespace qorv::server {

void NotifyReady(int port) {
  std::string state = "READY=1\nSTATUS=Listening on port " + std::to_string(port);
  // Zero leaves NOTIFY_SOCKET set, so NotifyStopping can still reach the manager.
  sd_notify(0, state.c_str());
}

void NotifyStopping() {
  sd_notify(0, "STOPPING=1\nSTATUS=Finishing the calls in progress");
}

}  // namespace qorv::server
