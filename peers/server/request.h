// Turning one request body into a reply: split the function name from its "~~"
// fields, find the function, check who may call it, run it. Never throws.
#pragma once

#include <string_view>

#include "peers/server/reply.h"

namespace qorv::server {

class Session;

Reply HandleRequest(Session& session, std::string_view body);

// Serves one connection until the client leaves, the connection fails or a reply
// asks to close. Sets and lifts the pre-login time-out.
void ServeSession(Session& session);

}  // namespace qorv::server
