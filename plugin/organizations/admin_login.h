// The administrator's login for another server, for operations that reach a second
// server (copying a user from it, moving a user to it).
#pragma once

#include <string>

// The login this console keeps for `host`, or, when it kept no password, the one the
// administrator types into the logon dialog (shown from the current resource
// instance). False when the dialog was cancelled.
bool AdminLoginFor(const std::string& host, std::string& admin, std::string& password);
