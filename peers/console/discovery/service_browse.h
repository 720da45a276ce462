// The network's service browse list: the servers that announce themselves through
// DNS-SD. Built with Avahi when its client library is there; without it, or without
// a running Avahi daemon, the list is simply empty.
#pragma once

#include <string>
#include <vector>

#include "peers/console/discovery/targets.h"
#include "peers/server/announce/service_announce.h"

namespace discovery {

// The DNS-SD service type QorvServer announces.
using qorv::server::kServiceType;

// False when this build has no DNS-SD.
bool ServiceBrowseAvailable();

// The announced servers, each by its host name when this computer resolves that name,
// else by its address. Waits at most `waitMs`. `note` says why the list is empty when
// it could not be read (no daemon, not built in).
std::vector<ProbeTarget> BrowseServices(int waitMs, std::string& note);

}  // namespace discovery
