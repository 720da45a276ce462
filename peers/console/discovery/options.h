// The discovery program's settings: from its command line and from the console's
// "Configuration" key of the user hive ("Software\Quintaris\Calvara Pelloric Admin
// Gui\Configuration", values "DiscoveryNames" and "DiscoveryRanges").
#pragma once

#include <string>
#include <vector>

namespace discovery {

inline constexpr char kConfigurationKey[] =
    "Software\\Quintaris\\Calvara Pelloric Admin Gui\\Configuration";
inline constexpr int kDefaultPort = 1900;

struct Options {
  std::vector<std::string> names;   // "host" or "host:port"
  std::vector<std::string> ranges;  // see ExpandRange
  int port = kDefaultPort;          // for names without a port and for ranges
  int timeoutMs = 1000;             // per probe
  int parallel = 32;                // probes at a time
  int browseMs = 2000;              // the longest wait for the service browse list
  bool browse = true;               // DNS-SD, when the program has it and a daemon runs
  bool useConfiguration = true;     // the names and ranges of the Configuration key
  bool verbose = false;             // report the addresses that did not answer too
  bool help = false;
};

// Parses the arguments (without the program name). False with `error` set for an
// unknown option or a value out of range.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// Adds the names and ranges of the Configuration key to `options`.
void AddConfiguredTargets(Options& options);

// The text of --help.
std::string HelpText();

}  // namespace discovery
