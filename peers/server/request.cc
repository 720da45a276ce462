#include "peers/server/request.h"

#include <cstdio>
#include <exception>
#include <string>

#include "peers/server/dispatch.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/store.h"
#include "transport/codec/argument_cursor.h"

namespace qorv::server {

Reply HandleRequest(Session& session, std::string_view body) {
  size_t separator = body.find("~~");
  std::string_view name = body.substr(0, separator);
  std::vector<std::string> fields;
  if (separator != std::string_view::npos) fields = codec::SplitFields(body.substr(separator + 2));

  if (session.server().tracing) {
    std::fprintf(stderr, "QorvServer: %s %.*s\n", session.peer_address().c_str(),
                 static_cast<int>(name.size()), name.data());
  }
  const FunctionEntry* entry = FindFunction(name);
  if (!entry) {
    if (!session.logged_in()) return Fail("Not logged in");
    return Fail("Unknown server function: " + std::string(name));
  }
  switch (entry->access) {
    case Access::kAnyone:
      break;
    case Access::kLoggedIn:
      if (!session.logged_in()) return Fail("Not logged in");
      break;
    case Access::kLoopbackOrLoggedIn:
      if (!session.logged_in() && !session.peer_is_loopback()) return Fail("Not logged in");
      break;
  }
  try {
    return entry->handler(session, Args(std::move(fields)));
  } catch (const StoreError& e) {
    return Fail(std::string("Database error: ") + e.what());
  } catch (const std::exception& e) {
    return Fail(std::string("Server error: ") + e.what());
  }
}

void ServeSession(Session& session) {
  const ServerOptions& options = session.server().options();
  session.connection().SetReadTimeout(options.login_timeout_ms);
  bool timed = true;
  std::string body;
  while (session.ReadFrame(body)) {
    Reply reply = HandleRequest(session, body);
    if (!reply.sent && !session.SendFrame(reply.body)) return;
    if (reply.close) return;
    if (timed && session.logged_in()) {
      session.connection().SetReadTimeout(0);
      timed = false;
    }
  }
}

}  // namespace qorv::server
