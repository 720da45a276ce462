// The credentials a session logged on with, kept in memory for the session's life so
// that a user move can log on to the target server as the same administrator (the
// command-line program and the console check those credentials against the target
// before they ask for the move). Filled by the login; empty until then.
#pragma once

#include <string>

namespace qorv::server {

struct PeerLogin {
  std::string admin;
  std::string password;
};

}  // namespace qorv::server
