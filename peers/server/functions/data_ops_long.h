// Long operations: the request is answered "1" at once, then the server sends its
// progress ("DisplayProc~~code~~text~~value", each answered by the client) and ends
// with "quit" or "quit_false:<reason>". The operation is recorded in the activity
// monitor.
#pragma once

#include <functional>
#include <string>

#include "peers/server/functions/data_ops_package.h"
#include "peers/server/reply.h"

namespace qorv::server {

class PeerClient;
class Session;

// Runs `body` as a long operation named `operation` on `subject`. `body` returns
// true on success, or false with its reason in `error`.
Reply RunLongOperation(Session& session, const std::string& operation, const std::string& subject,
                       const std::function<bool(const ProgressFn&, std::string& error)>& body);

// Follows a long operation that `peer` (another server) runs after a successful call:
// its progress messages are passed on through `progress` and answered with "1", until
// it ends. False with `error` when it failed or the connection broke.
bool FollowPeerOperation(PeerClient& peer, const ProgressFn& progress, std::string& error);

}  // namespace qorv::server
