// QorvServerDiscovery: finds backup servers and adds them to the user's server list.
// See HelpText() in options.cc for the command line and the exit codes.
#include <iostream>
#include <string>
#include <vector>

#include "peers/console/discovery/discovery.h"
#include "peers/console/discovery/options.h"
#include "peers/console/discovery/service_browse.h"

int main(int argc, char** argv) {
  discovery::Options options;
  std::string error;
  if (!discovery::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::cerr << "QorvServerDiscovery: " << error << " (see --help)\n";
    return discovery::kBadArgument;
  }
  if (options.help) {
    std::cout << discovery::HelpText()
              << (discovery::ServiceBrowseAvailable()
                      ? "\nThis build reads the service browse list through Avahi.\n"
                      : "\nThis build was made without Avahi: it has no service browse list.\n");
    return discovery::kDone;
  }
  if (options.useConfiguration) discovery::AddConfiguredTargets(options);
  return discovery::RunDiscovery(options, std::cout);
}
