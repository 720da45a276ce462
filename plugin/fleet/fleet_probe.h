// The background query of one server for the fleet page: a connection of its own
// (never the console node's), the version, and with a password the logon and the
// figures. Runs on a worker thread; touches no node.
#pragma once

#include <string>

#include "plugin/fleet/fleet_health.h"

struct FleetProbeRequest {
  std::string name;
  unsigned port = 0;
  std::string user, password;  // empty password: the figures are not read
  // For a server the console is logged on to: its version and root organization.
  std::string version, rootOrganization;
};

// Queries the server over a connection of its own; never throws. The answer is marked
// answered. The transport keeps one connection per host name, so while this holds one,
// the console's own connection to that host waits (WaitForFleetProbe); a server the
// console is logged on to is asked through ProbeConnectedServer instead (should the
// console log on meanwhile, the refused connect is the answer's error).
FleetServerHealth ProbeServer(const FleetProbeRequest& request);
// Queries a server the console is logged on to over the console's connection
// `conid` (objects of its own on it, so nothing of the console's tree is touched).
// The console may disconnect meanwhile: the figures then stay unread.
FleetServerHealth ProbeConnectedServer(const FleetProbeRequest& request, int conid);
// Returns once no probe holds a connection to `host` (at most a few seconds; then it
// returns anyway and the caller's connect reports what it meets).
void WaitForFleetProbe(const std::string& host);
