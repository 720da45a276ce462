// The service browse list of a build without Avahi.
#include "peers/console/discovery/service_browse.h"

namespace discovery {

bool ServiceBrowseAvailable() { return false; }

std::vector<ProbeTarget> BrowseServices(int, std::string& note) {
  note = "No service browse list: this build has no DNS-SD";
  return {};
}

}  // namespace discovery
