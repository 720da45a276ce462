// The command line of QorvServer:
//   QorvServer --data DIR [--port N] [--bind ADDR] [--register] [--server-version V]
//              [--max-connections N] [--workers N] [--idle-limit SECONDS]
//              [--max-request BYTES] [--notify-legacy]
//              [--tls-port N --tls-cert FILE --tls-key FILE [--no-plain]]
//   QorvServer --data DIR --add-admin NAME PASSWORD [--restricted]
//   QorvServer --tls-generate DIR
//   QorvServer --config FILE [option ...]   (options from a file; see service_config.h)
//   QorvServer --help
#pragma once

#include <string>
#include <vector>

#include "peers/server/server_options.h"

namespace qorv::server {

struct CommandLine {
  ServerOptions server;
  bool register_installation = false;
  bool show_help = false;  // -h or --help: print HelpText() and nothing else
  bool add_admin = false;
  std::string admin_name;
  std::string admin_password;
  bool admin_restricted = false;  // --restricted: may not change the server's configuration
  std::string tls_generate_dir;   // --tls-generate: write a certificate there and exit
};

// False with `error` set (what is wrong, then the usage) for unknown options, options
// without their values, a bad configuration file, TLS options that do not go
// together and a missing --data (not needed with --tls-generate); -h or --help
// anywhere sets show_help.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);

// Every option with its default and one line of meaning.
std::string HelpText();

}  // namespace qorv::server
