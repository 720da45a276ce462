// What discovery probes: host names and IPv4 addresses with a port, from name lists
// ("backup1 backup2:1901") and address ranges ("10.0.0.1-10.0.0.40", "10.0.0.1-40",
// "10.0.0.0/24").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace discovery {

// The most addresses one range may hold: larger ones are refused, not probed.
inline constexpr size_t kMaxRangeSize = 4096;

struct ProbeTarget {
  std::string host;  // a name or a dotted IPv4 address
  int port = 0;
};

// Splits a list at blanks, commas and semicolons; empty items are dropped.
std::vector<std::string> SplitList(std::string_view text);

// "host" or "host:port" (`defaultPort` for the first). False with `error` set for an
// empty host or a port that is not a number from 1 to 65535.
bool ParseNameTarget(std::string_view text, int defaultPort, ProbeTarget& out, std::string& error);

// The addresses of a range, in ascending order, each with `port`. A range is
// "first-last" (full addresses, or the last one's final number alone), a CIDR block
// "address/bits" (without its network and broadcast addresses below /31), or a single
// address. False with `error` set for a malformed range, a last address below the
// first, or more than kMaxRangeSize addresses.
bool ExpandRange(std::string_view text, int port, std::vector<ProbeTarget>& out, std::string& error);

}  // namespace discovery
