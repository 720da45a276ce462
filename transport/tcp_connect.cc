/*
 * Opens a blocking IPv4 TCP connection, trying the host as a dotted address before a name lookup.
 * Each failure closes any socket it opened and reports a Windows-style socket code through both
 * the out parameter and the thread's last error.
 */
#include "transport/tcp_connect.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"

namespace nqrpc {
namespace {

// Returns -1 so callers can return its result directly.
int Fail(int fd, int code, int& out) {
  if (fd >= 0) ::close(fd);
  out = code;
  platform::SetLastError(code);
  return -1;
}

}  // namespace

int ConnectTcp(const std::string& host, int port, int& code) {
  // A port the 16-bit field cannot hold would reach another port once cut.
  if (port < 1 || port > 65535) return Fail(-1, platform::kWsaAddressNotAvailable, code);
  int fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) return Fail(-1, platform::SocketErrorFromErrno(errno), code);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  in_addr_t dotted = ::inet_addr(host.c_str());
  if (dotted != INADDR_NONE) {
    address.sin_addr.s_addr = dotted;
  } else {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
      // A zero return without a result is reported as an unknown name.
      return Fail(fd, platform::SocketErrorFromGai(rc != 0 ? rc : EAI_NONAME), code);
    }
    address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return Fail(fd, platform::SocketErrorFromErrno(errno), code);
  }
  code = 0;
  return fd;
}

}  // namespace nqrpc
