/*
 * Snapshots the process's socket descriptors before a connect and spots the new one afterwards.
 * OpenSockets runs fstat on each descriptor below the open-file soft limit. NewSocketTo takes a
 * later snapshot, compares it with the earlier one and picks the new socket whose peer port
 * matches. BytesWaiting asks that socket how much can be read. OpenSockets must therefore run
 * before nqrConnect and NewSocketTo after it.
 */
#include "cli/socket_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace cli {
namespace {

int FdLimit() {
  rlimit limit{};
  // An unreadable or unlimited soft limit falls back to probing 1024 descriptors.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1024;
  // Probing is one fstat per descriptor; keep it bounded on hosts with huge limits.
  return limit.rlim_cur > 65536 ? 65536 : static_cast<int>(limit.rlim_cur);
}

}  // namespace

std::set<int> OpenSockets() {
  std::set<int> sockets;
  const int limit = FdLimit();
  for (int fd = 0; fd < limit; ++fd) {
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)) sockets.insert(fd);
  }
  return sockets;
}

// Sockets are scanned in ascending descriptor order and the first match wins. A socket with no
// peer fails getpeername and is skipped.
int NewSocketTo(const std::set<int>& before, int port) {
  for (int fd : OpenSockets()) {
    if (before.count(fd) != 0) continue;
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
    int peerPort = -1;
    // Families other than IPv4 and IPv6 keep port -1, which never equals a probed port.
    if (peer.ss_family == AF_INET) {
      peerPort = ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port);
    } else if (peer.ss_family == AF_INET6) {
      peerPort = ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port);
    }
    if (peerPort == port) return fd;
  }
  return -1;
}

int BytesWaiting(int socket) {
  int count = 0;
  // A negative socket or a failed ioctl reads as nothing waiting.
  if (socket < 0 || ioctl(socket, FIONREAD, &count) != 0) return 0;
  return count;
}

}  // namespace cli
