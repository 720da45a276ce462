// Moves of a user from another server into this one. The server a user leaves logs
// on here with nothing of this server's accounts: the export request names only this
// server and port. So an administrator of this server first grants the move:
//   "nqsGrantUserMove~~user~~source server"  (logged in) leaves a grant for the user,
//       valid for kGrantLifetime, for connections from the source server's addresses
//   "nqsClaimUserMove~~user"  (before login) takes the grant once: the connection is
//       then logged in as the administrator who granted it, so the import is his
// The command-line program grants the move with the destination account it is given
// (-d) just before it asks the source to export.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "peers/server/directory.h"
#include "peers/server/dispatch.h"
#include "peers/server/message_log.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/store.h"

namespace qorv::server {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough for the source to pack the user's data before it connects here.
constexpr auto kGrantLifetime = std::chrono::minutes(10);
// Grants kept at once; the oldest goes first. Bounds what logged-in callers can pile up.
constexpr size_t kMaxGrants = 64;

struct MoveGrant {
  std::string user;
  std::string source;                  // as the granting administrator named it
  std::vector<std::string> addresses;  // the source's addresses, numeric
  bool source_is_this_computer = false;
  std::string admin;
  Clock::time_point expires;
};

// Server-wide, shared by every connection's thread.
struct MoveGrants {
  std::mutex mutex;
  std::vector<MoveGrant> grants;  // guarded by mutex
};

// True when `address` (numeric) belongs to this computer: a socket can be bound to it.
bool IsThisComputer(const std::string& address) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    length = sizeof *v4;
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    length = sizeof *v6;
  } else {
    return false;
  }
  int fd = ::socket(storage.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool local = ::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0;
  ::close(fd);
  return local;
}

// The numeric addresses of `host`; false with `error` when it cannot be resolved.
bool Resolve(const std::string& host, std::vector<std::string>& addresses, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (rc != 0) {
    error = "Cannot resolve " + host + ": " + gai_strerror(rc);
    return false;
  }
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    char text[NI_MAXHOST] = {};
    if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) ==
        0) {
      addresses.emplace_back(text);
    }
  }
  ::freeaddrinfo(found);
  return true;
}

// A source on this computer may reach this server through any of its addresses
// (loopback or not), so any local peer address counts for it.
bool Matches(const MoveGrant& grant, const std::string& user, const std::string& peer,
             bool peerIsThisComputer) {
  if (strcasecmp(grant.user.c_str(), user.c_str()) != 0) return false;
  for (const std::string& address : grant.addresses) {
    if (address == peer) return true;
  }
  return grant.source_is_this_computer && peerIsThisComputer;
}

void DropExpired(std::vector<MoveGrant>& grants) {
  const Clock::time_point now = Clock::now();
  std::erase_if(grants, [now](const MoveGrant& grant) { return grant.expires <= now; });
}

void Log(Session& session, MessageType type, const std::string& text) {
  Transaction tx(session.store());
  AppendMessage(tx, type, "move " + session.peer_address(), text);
  tx.Commit();
}

}  // namespace

QORV_SERVER_FUNCTION("nqsGrantUserMove", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  MoveGrant grant;
  grant.user = args.Text(0);
  grant.source = args.Text(1);
  if (grant.user.empty()) return Fail("No user given");
  if (grant.source.empty()) return Fail("No source server given");
  std::string error;
  if (!Resolve(grant.source, grant.addresses, error)) return Fail(error);
  for (const std::string& address : grant.addresses) {
    grant.source_is_this_computer = grant.source_is_this_computer || IsThisComputer(address);
  }
  grant.admin = session.admin();
  grant.expires = Clock::now() + kGrantLifetime;

  MoveGrants& state = session.server().Slot<MoveGrants>();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    DropExpired(state.grants);
    if (state.grants.size() >= kMaxGrants) state.grants.erase(state.grants.begin());
    state.grants.push_back(grant);
  }
  Transaction tx(session.store());
  AppendMessage(tx, MessageType::kInformation, ChangeSource(session),
                "Move of user " + grant.user + " from " + grant.source + " granted");
  tx.Commit();
  return Ok();
}

QORV_SERVER_FUNCTION("nqsClaimUserMove", kAnyone) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  const std::string& user = args.Text(0);
  const std::string& peer = session.peer_address();
  const bool peerIsThisComputer = IsThisComputer(peer);
  std::string admin;
  MoveGrants& state = session.server().Slot<MoveGrants>();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    DropExpired(state.grants);
    for (auto it = state.grants.begin(); it != state.grants.end(); ++it) {
      if (Matches(*it, user, peer, peerIsThisComputer)) {
        admin = it->admin;
        state.grants.erase(it);  // one move per grant
        break;
      }
    }
  }
  if (admin.empty()) {
    Log(session, MessageType::kWarning, "Move of user " + user + " refused: not granted");
    // A source makes one claim; a connection that goes on asking is not one.
    Reply refused = Fail("No administrator of this server granted the move of user " + user +
                         " from " + peer +
                         " (QorvServerCLI MoveUser grants it with its -d account)");
    refused.close = true;
    return refused;
  }
  session.SetLoggedIn(admin);
  Log(session, MessageType::kInformation,
      "Move of user " + user + " from " + peer + " accepted for " + admin);
  return Ok();
}

}  // namespace qorv::server
