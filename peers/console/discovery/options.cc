/*
 * Parses the discovery program's command line into Options, reads the configured names and ranges
 * from the current user's registry, and holds the help text. Number options come from a table of
 * name, range and a pointer to the Options field they set. List options split their value with
 * SplitList and append it, so repeated options add up. Parsing stops at the first bad argument and
 * leaves a message in `error`.
 */
#include "peers/console/discovery/options.h"

#include "peers/console/discovery/targets.h"
#include "platform/registry.h"

namespace discovery {
namespace {

bool ParseInt(const std::string& text, int min, int max, int& out) {
  // At most nine digits keeps std::stoi within int, since 999999999 is below 2^31; signs, blanks
  // and empty text are refused, so "-5" and " 5" fail.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  int value = std::stoi(text);
  // A value out of range leaves the field as it was.
  if (value < min || value > max) return false;
  out = value;
  return true;
}

struct NumberOption {
  const char* name;
  int min, max;
  // Pointer to the member of Options that the option sets; options.*number->field writes it.
  int Options::*field;
};
constexpr NumberOption kNumbers[] = {
    {"--port", 1, 65535, &Options::port},
    {"--timeout", 50, 60000, &Options::timeoutMs},
    {"--parallel", 1, 256, &Options::parallel},
    {"--browse-time", 0, 60000, &Options::browseMs},
};

void AddListValue(const char* value, std::vector<std::string>& to) {
  std::string text;
  // Any nonzero result, such as a missing value, leaves the list as it is.
  if (platform::RegGetString(platform::RegRoot::kCurrentUser, kConfigurationKey, value, text) != 0) {
    return;
  }
  for (std::string& item : SplitList(text)) to.push_back(std::move(item));
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Whether a following argument exists that could serve as this option's value.
    const bool hasValue = i + 1 < args.size();
    const NumberOption* number = nullptr;
    for (const NumberOption& candidate : kNumbers) {
      if (arg == candidate.name) number = &candidate;
    }
    if (number) {
      // The value is consumed only when one exists; on failure the message names the range, for
      // example "--port needs a number from 1 to 65535".
      if (!hasValue || !ParseInt(args[++i], number->min, number->max, options.*number->field)) {
        error = std::string(number->name) + " needs a number from " + std::to_string(number->min) +
                " to " + std::to_string(number->max);
        return false;
      }
    } else if ((arg == "--name" || arg == "--range") && hasValue) {
      std::vector<std::string>& list = arg == "--name" ? options.names : options.ranges;
      // "--name a,b" appends both items, and a second --name adds to the first.
      for (std::string& item : SplitList(args[++i])) list.push_back(std::move(item));
    } else if (arg == "--no-browse") {
      options.browse = false;
    } else if (arg == "--no-configuration") {
      options.useConfiguration = false;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else {
      // --name or --range as the last argument comes here, because it has no value, and the
      // message says so.
      error = "unknown argument " + arg + (arg == "--name" || arg == "--range" ? " without a value" : "");
      return false;
    }
  }
  return true;
}

void AddConfiguredTargets(Options& options) {
  // main calls this after ParseOptions, so configured items come after the command line's, and
  // TargetList keeps the command line's spelling of a duplicate.
  AddListValue("DiscoveryNames", options.names);
  AddListValue("DiscoveryRanges", options.ranges);
}

std::string HelpText() {
  return R"(Usage: QorvServerDiscovery [option ...]

Finds backup servers and adds each one that answers to your console's server list
(HKEY_CURRENT_USER\Software\Quintaris\Calvara Pelloric Admin Gui\Servers), as the
console's new-server page adds it: the name in upper case, under the next free
"Server<n>" key. A server whose name is listed already is left as it is. The
console starts this program, without arguments, for its "discover servers" command.

Where it looks:
  - the network's service browse list (DNS-SD), when this program was built with
    Avahi and an Avahi daemon runs; QorvServer announces itself there;
  - the names and address ranges of the console's configuration: the string values
    "DiscoveryNames" and "DiscoveryRanges" of
    HKEY_CURRENT_USER\Software\Quintaris\Calvara Pelloric Admin Gui\Configuration,
    items separated by blanks, commas or semicolons;
  - the names and ranges given on the command line.

Each address is asked for the server's version, many at a time, each within the
time-out.

Options:
  --name LIST         computers to probe: "host" or "host:port"
  --range LIST        addresses to probe: "10.0.0.1-10.0.0.40", "10.0.0.1-40",
                      "10.0.0.0/24" (network and broadcast addresses left out) or a
                      single address; at most 4096 addresses a range
  --port N            port of names without one, and of ranges (default 1900)
  --timeout MS        time each probe may take, 50 to 60000 (default 1000)
  --parallel N        probes at a time, 1 to 256 (default 32)
  --browse-time MS    longest wait for the service browse list (default 2000)
  --no-browse         do not read the service browse list
  --no-configuration  do not read the names and ranges of the configuration
  --verbose           report the addresses that did not answer as well
  --help, -h          this text

Exit codes: 0 done (whether or not a server was found), 1 the server list could not
be written, 2 a bad argument.
)";
}

}  // namespace discovery
