// Asks one address whether a backup server answers there: connect, send the version
// request "nqrGetServerVersion", read the framed reply; everything within a time
// limit, so a silent or dead address costs at most that long.
#pragma once

#include <string>
#include <vector>

#include "peers/console/discovery/targets.h"

namespace discovery {

struct ProbeResult {
  bool answered = false;
  std::string version;  // answered: the server's version text ("11.1")
  std::string address;  // the IPv4 address the host name led to (empty if none)
  std::string failure;  // not answered: why, for the report
};

// Probes `target` within `timeoutMs` (name resolution aside, which the system bounds).
ProbeResult ProbeOne(const ProbeTarget& target, int timeoutMs);

// Probes every target, at most `parallel` at a time; the results are in target order.
std::vector<ProbeResult> ProbeAll(const std::vector<ProbeTarget>& targets, int timeoutMs,
                                  int parallel);

}  // namespace discovery
