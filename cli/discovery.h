// Discovery: probes a list of computers for servers and writes "servers.reg", a
// registry import file for the console's server list.
#pragma once

#include <ostream>
#include <string>

#include "cli/command_result.h"

namespace cli {

// Reads one computer name a line from `listFile`, probes each on
// settings.discoveryPort, printing a status line per name, and writes "servers.reg"
// into the current folder with a key per answering server. Fails only when a file
// cannot be opened or created ("Can't open the file <path>", "Can't create
// servers.reg"), with nothing written to the list of servers.
CommandResult RunDiscovery(const std::string& listFile, std::ostream& out,
                           const RunSettings& settings);

// Probes one name: ping, connect, version check, then "nqsGetComputerName" answered
// within about a second. Prints the status line. True when a server answered.
bool ProbeServer(const std::string& name, int port, std::ostream& out);

// The registry text written for the answering server number `counter` (from 1).
std::string ServerRegistryEntry(int counter, const std::string& name, int port);

}  // namespace cli
