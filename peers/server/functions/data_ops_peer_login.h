// The credentials a session logged on with, kept in memory for the session's life so
// that a user move can log on to the target server as the same administrator (the
// command-line program and the console check those credentials against the target
// before they ask for the move). The login is to fill it (session.Slot<PeerLogin>());
// while it is empty a move to another server is refused with a clear error.
#pragma once

#include <string>

namespace qorv::server {

struct PeerLogin {
  std::string admin;
  std::string password;
};

}  // namespace qorv::server
