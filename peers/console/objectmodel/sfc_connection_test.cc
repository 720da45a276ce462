// The connection tests of a configuration's connection preferences, run from the
// console's computer as a client of that configuration would connect.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <string>

#include "peers/console/objectmodel/sfc_config_parts.h"
#include "platform/errors.h"
#include "platform/fd.h"

namespace {

// Used when the preferences hold port 0.
constexpr int kDefaultPort = 1900;
constexpr int kTestTimeoutMs = 5000;

// "" when a TCP connection to host:port opens within the time-out, else the reason.
std::string TryConnect(const std::string& host, int port) {
  addrinfo hints{};
  // AF_UNSPEC accepts IPv4 and IPv6 results; each address is tried in turn, and the reason kept is
  // the last failure's.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int gai = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (gai != 0) return platform::SystemErrorText(platform::SocketErrorFromGai(gai));
  std::string reason;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    // The socket is non-blocking, so connect returns at once and poll applies the time-out to each
    // address separately.
    platform::UniqueFd fd(socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK, a->ai_protocol));
    if (!fd.ok()) {
      reason = platform::SystemErrorText(platform::SocketErrorFromErrno(errno));
      continue;
    }
    int err = 0;
    if (connect(fd.get(), a->ai_addr, a->ai_addrlen) != 0) {
      err = errno;
      if (err == EINPROGRESS) {
        pollfd p{fd.get(), POLLOUT, 0};
        // 0 from poll means no result within 5 seconds; otherwise SO_ERROR holds the outcome of
        // the connect, which is 0 when it opened.
        int ready = poll(&p, 1, kTestTimeoutMs);
        socklen_t size = sizeof err;
        if (ready == 0) {
          err = ETIMEDOUT;
        } else if (ready < 0 || getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &size) != 0) {
          err = errno;
        }
      }
    }
    if (err == 0) {
      // The address list is freed before each return.
      freeaddrinfo(found);
      return "";
    }
    reason = platform::SystemErrorText(platform::SocketErrorFromErrno(err));
  }
  freeaddrinfo(found);
  return reason;
}

}  // namespace

int SFCClientConnectionPreferences::TestTCPIPConnection() {
  std::string address, second, text;
  int port = 0, packetSize = 0;
  // Only the address and the port are used here; the other values are read and ignored.
  GetTCPIPConnectionProperties(address, second, port, packetSize, text);
  if (address.empty()) address = GetServerName();
  if (address.empty()) {
    SetLastError("No server address is set for TCP/IP",
                 "SFCClientConnectionPreferences::TestTCPIPConnection");
    return 0;
  }
  // Port 0 becomes 1900, and a negative port or one above 65535 is refused before any name lookup.
  if (port == 0) port = kDefaultPort;
  if (port < 0 || port > 65535) {
    SetLastError("The port " + std::to_string(port) + " is not a TCP port",
                 "SFCClientConnectionPreferences::TestTCPIPConnection");
    return 0;
  }
  std::string reason = TryConnect(address, port);
  if (!reason.empty()) {
    // The message names the target, for example "srv:1900: <reason>".
    SetLastError(address + ":" + std::to_string(port) + ": " + reason,
                 "SFCClientConnectionPreferences::TestTCPIPConnection");
    return 0;
  }
  return 1;
}

int SFCClientConnectionPreferences::TestModemConnection() {
  SetLastError("This computer has no modem to test the connection with",
               "SFCClientConnectionPreferences::TestModemConnection");
  return 0;
}
