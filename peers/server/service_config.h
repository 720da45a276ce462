// The server's configuration file (QorvServer --config FILE), as a service reads it:
//   # comment
//   data = /var/lib/qorv
//   port = 1900
//   register = yes
// Each key is a long command-line option without its "--"; a flag option takes yes/no
// (true/false, on/off, 1/0). The file stands in the command line where --config is.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace qorv::server {

// Copies `args` into `expanded`, each "--config FILE" replaced by the options of FILE
// in file order, so options after it override the file's. `flags` names the options
// that take no value ("--register"). False with `error` set (the file and line) for an
// unreadable file, a line without "=", an empty key, a key that is not an option or
// may not come from a file (config, add-admin, help), or a flag value that is not
// yes or no.
bool ExpandConfigFiles(const std::vector<std::string>& args, const std::set<std::string>& flags,
                       std::vector<std::string>& expanded, std::string& error);

}  // namespace qorv::server
