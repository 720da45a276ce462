/*
 * Reads request frames from a session, runs each through the function table and sends its reply.
 * HandleRequest splits the name from the fields, caps the field count, checks the entry's access
 * rule and the restricted-administrator refusal, then runs the handler and turns exceptions into
 * "0~~" replies. Answer sends the reply unless the handler already did and decides whether the
 * connection goes on. ServeRequest also serves requests that a transfer pushed back onto the
 * session.
 */
#include "peers/server/request.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "peers/server/dispatch.h"
#include "peers/server/functions/restricted_admins.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/socket_owner.h"
#include "peers/server/store.h"

namespace qorv::server {

namespace {

// Sends `reply` unless the handler already answered. False when the connection is
// to be closed.
bool Answer(Session& session, const Reply& reply) {
  // Whether the reply is a refusal is judged from the body before it is sent.
  bool refused = !reply.sent && reply.body.starts_with("0");
  if (!reply.sent && !session.SendFrame(reply.body)) return false;
  if (reply.close) return false;
  // Before login a client has no business being refused again and again.
  if (refused && !session.logged_in() && ++session.refused_before_login >= kMaxRefusedBeforeLogin) {
    return false;
  }
  return true;
}

// Separators in `text`, counting no further than `limit` + 1.
size_t CountSeparators(std::string_view text, size_t limit) {
  // Counting stops at `limit` + 1, so a body made entirely of separators is not scanned to its
  // end.
  size_t count = 0;
  for (size_t at = text.find("~~"); at != std::string_view::npos && count <= limit;
       at = text.find("~~", at + 2)) {
    ++count;
  }
  return count;
}

}  // namespace

Reply HandleRequest(Session& session, std::string_view body) {
  size_t separator = body.find("~~");
  std::string_view name = body.substr(0, separator);
  std::string_view fields;
  if (separator != std::string_view::npos) {
    fields = body.substr(separator + 2);
    // N separators mean N + 1 fields, so at most kMaxRequestFields fields pass. With a limit of 3,
    // "a~~b~~c" is served and "a~~b~~c~~d" is refused.
    if (CountSeparators(fields, kMaxRequestFields) >= kMaxRequestFields) {
      return Fail("Request refused: more than " + std::to_string(kMaxRequestFields) + " fields");
    }
  }

  if (session.server().tracing) {
    std::fprintf(stderr, "QorvServer: %s %.*s\n", session.peer_address().c_str(),
                 static_cast<int>(name.size()), name.data());
  }
  const FunctionEntry* entry = FindFunction(name);
  // Before login an unknown name gets "Not logged in", the same answer as a known function that
  // needs a login.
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
      // Without a login only the server's own OS user (or root) on this computer.
      if (!session.logged_in() &&
          !(session.peer_is_loopback() && PeerIsServerUserOrRoot(session.connection().fd()))) {
        return Fail("Not logged in (without a login only the server's own OS user may do this)");
      }
      break;
  }
  if (std::string refusal = RestrictedRefusal(session, name); !refusal.empty()) {
    return Fail(refusal);
  }
  try {
    // "name" with no separator passes an empty Args(), while "name~~" passes Args of an empty
    // field.
    return entry->handler(session, separator == std::string_view::npos ? Args() : Args(fields));
  } catch (const StoreError& e) {
    return Fail(std::string("Database error: ") + e.what());
  } catch (const std::exception& e) {
    return Fail(std::string("Server error: ") + e.what());
  }
}

bool ServeRequest(Session& session, std::string_view body) {
  if (!Answer(session, HandleRequest(session, body))) return false;
  // A transfer that met the client's next request instead of its data handed it back.
  for (std::string next; session.TakePushedBack(next);) {
    if (!Answer(session, HandleRequest(session, next))) return false;
  }
  return true;
}

// An oversized request before login also ends the connection.
bool RefuseTooLarge(Session& session, size_t announced) {
  const size_t limit = session.body_limit();
  Reply reply = Fail("Request refused: " + std::to_string(announced) +
                     " bytes, more than the limit of " + std::to_string(limit));
  reply.close = !session.logged_in();
  return Answer(session, reply);
}

// Serving ends when a frame cannot be read or a reply asks for the connection to close.
void ServeSession(Session& session) {
  std::string body;
  while (session.ReadFrame(body)) {
    if (!ServeRequest(session, body)) return;
  }
}

}  // namespace qorv::server
