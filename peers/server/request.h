// Turning one request body into a reply: split the function name from its "~~"
// fields, find the function, check who may call it, run it. Never throws.
#pragma once

#include <cstddef>
#include <string_view>

#include "peers/server/reply.h"

namespace qorv::server {

class Session;

// The most fields one request may carry: more than any function reads, few enough
// that their positions stay small.
inline constexpr size_t kMaxRequestFields = 1000000;

// Refused requests before login after which the connection is closed.
inline constexpr int kMaxRefusedBeforeLogin = 3;

Reply HandleRequest(Session& session, std::string_view body);

// Runs one request and sends its reply. False when the connection is to be closed:
// the client left, the reply asked for it, or too many requests were refused before
// login.
bool ServeRequest(Session& session, std::string_view body);

// Answers a request whose body of `announced` bytes was too long to be kept (it has
// been read and dropped). Before login the connection is then closed.
bool RefuseTooLarge(Session& session, size_t announced);

// Serves one connection on the calling thread until it ends, reading each request
// with the session's blocking reads (the fuzz target's way; the server itself reads
// requests on its event loop).
void ServeSession(Session& session);

}  // namespace qorv::server
