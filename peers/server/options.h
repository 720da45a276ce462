// The command line of QorvServer:
//   QorvServer --data DIR [--port N] [--register] [--server-version V] [--bind ADDR]
//   QorvServer --data DIR --add-admin NAME PASSWORD
#pragma once

#include <string>
#include <vector>

#include "peers/server/server_options.h"

namespace qorv::server {

struct CommandLine {
  ServerOptions server;
  bool register_installation = false;
  bool add_admin = false;
  std::string admin_name;
  std::string admin_password;
};

// False with `error` set (a usage text) for unknown or incomplete options.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);

}  // namespace qorv::server
