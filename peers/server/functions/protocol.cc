// The connection's own calls: version exchange, login, code page, remote trace
// switch and the notification port.
#include <chrono>
#include <string>
#include <vector>

#include "peers/server/admins.h"
#include "peers/server/dispatch.h"
#include "peers/server/functions/restricted_admins.h"
#include "peers/server/login_throttle.h"
#include "peers/server/message_log.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "transport/codec/scrambler.h"

namespace qorv::server {
namespace {

// The scrambled hex form of any password the clients can send fits in this.
constexpr int kMaxPasswordHex = 4096;

// Refused logins on one connection before it is closed: guessing costs a reconnect.
constexpr int kMaxRefusedLogins = 3;

struct LoginAttempts {
  int refused = 0;
};

// A refused login; the connection ends at the third.
Reply RefusedLogin(Session& session, std::string_view text) {
  Reply reply = Fail(text);
  reply.close = ++session.Slot<LoginAttempts>().refused >= kMaxRefusedLogins;
  return reply;
}

}  // namespace

QORV_SERVER_FUNCTION("nqrGetServerVersion", kAnyone) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  return Ok(session.server_version());
}

// "nqrLogin~~user~~L" is answered "1"; then the client sends L hexadecimal
// characters raw (the scrambled password) and gets the login result frame: "1", or
// "0~~text" when refused.
QORV_SERVER_FUNCTION("nqrLogin", kAnyone) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  const std::string& user = args.Text(0);
  int length = args.Int(1);
  if (user.empty()) return Fail("No user name given");
  if (length <= 0 || length > kMaxPasswordHex) return Fail("Bad password length");
  LoginThrottle& throttle = session.server().Slot<LoginThrottle>();
  // Too early after refusals: refused before the password is even asked for.
  if (std::chrono::milliseconds wait = throttle.Wait(session.peer_address(), user);
      wait.count() > 0) {
    return RefusedLogin(session, ThrottledLoginText(wait));
  }
  if (!session.SendFrame("1")) return Reply::Close();
  std::string hex;
  if (!session.connection().ReadRaw(static_cast<size_t>(length), hex)) return Reply::Close();
  std::string password;
  bool ok = codec::UnscrambleHex(hex, password) && CheckAdmin(session.store(), user, password);
  if (!ok) {
    std::vector<std::string> lines = throttle.Refused(session.peer_address(), user);
    if (!lines.empty()) {
      Transaction tx(session.store());
      for (const std::string& line : lines) {
        AppendMessage(tx, MessageType::kWarning, "login " + session.peer_address(), line);
      }
      tx.Commit();
    }
    return RefusedLogin(session, "Invalid user name or password");
  }
  throttle.Succeeded(session.peer_address(), user);
  session.SetLoggedIn(user);
  bool restricted = IsAdminRestricted(session.store(), user);
  MarkRestrictedSession(session, restricted);
  if (restricted) {
    Reply reply;
    reply.body = "2~~" + std::string(kRestrictedNotice);
    return reply;
  }
  return Ok();
}

QORV_SERVER_FUNCTION("nqrSetClientVersion", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  session.client_version = args.Text(0);
  return Ok("5.0");
}

QORV_SERVER_FUNCTION("nqsGetServerCodepage", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  return Ok(session.server().options().code_page);
}

QORV_SERVER_FUNCTION("nqrGetTracing", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  return Ok(session.server().tracing ? 1 : 0);
}

QORV_SERVER_FUNCTION("nqrSetTracing", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  session.server().tracing = args.Int(0) != 0;
  return Ok();
}

// "1~~port~~token": the client sends the token as the first line of its notification
// connection (older clients read only the port; see notifier.h). A session that came
// over TLS gets the TLS notification port.
QORV_SERVER_FUNCTION("nqrOpenNotificationPort", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Notifier& notifier = session.server().notifier();
  std::string token = notifier.Grant(session.id(), session.peer_address());
  return Ok(session.connection().tls() ? notifier.tls_port() : notifier.port(), token);
}

}  // namespace qorv::server
