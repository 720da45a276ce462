// Opening and closing connections, and the responder queries.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "platform/errors.h"
#include "transport/call_internal.h"
#include "transport/errors.h"
#include "transport/tcp_connect.h"
#include "transport/tls_channel.h"
#include "transport/tls_settings.h"
#include "transport/trace_line.h"

using namespace nqrpc;

extern "C" ConnectDescr* nqrConnect(const char* host, int port) {
  if (host == nullptr) host = "";
  if (ConnectDescr* existing = QueueFindHost(host)) return existing;
  auto cd = std::make_unique<ConnectDescr>();
  NQR_TRACE("nqRPC:ConnectDescr: done initialising nqRPC version %s", kClientVersion);
  // A host the administrator set up for TLS is reached over TLS or not at all.
  cd->tls = ReadTlsSettings(host);
  if (cd->tls.enabled && cd->tls.port != 0) port = cd->tls.port;
  int code = 0;
  int fd = ConnectTcp(host, port, code);
  if (fd < 0) {
    SetError(&DefaultDescr(), 0);
    return nullptr;
  }
  // A go-ahead frame followed at once by raw bytes (file transfer) would otherwise
  // wait for the server's delayed acknowledgement.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  cd->requestSocket = fd;
  if (cd->tls.enabled) {
    std::string failure;
    cd->requestTls = TlsChannel::Open(fd, host, port, cd->tls, failure);
    if (!cd->requestTls) {
      SetError(&DefaultDescr(), kMsgConnectFailed, failure.c_str());
      return nullptr;  // the descriptor closes the socket
    }
    NQR_TRACE("nqRPC:ConnectDescr: TLS with %s:%d", host, port);
  }
  NQR_TRACE("nqRPC:ConnectDescr: Connected to %s:%d", host, port);
  cd->connected = 1;
  cd->serverAddress = host;
  ConnectDescr* added = cd.release();
  QueueAdd(added);
  NQR_TRACE("nqServer: ServerQueue add:");
  try {
    AskServerVersion(added);
  } catch (const NqrConnectionLost&) {
    std::string system = SystemText(0);
    SetError(&DefaultDescr(), kMsgConnectFailed, system.c_str());
    // The descriptor is of no use any more; do not leave it listed.
    nqrServerQueueDel(added);
    return nullptr;
  }
  return added;
}

extern "C" int nqrDisconnect(ConnectDescr* cd) {
  if (!IsValid(cd)) return 0;
  NQR_TRACE("nqRPC:nqrDisconnect: Disconnecting");
  if (cd->connected.load() != 0) {
    cd->connected = 0;
    cd->reservedCounter = 0;
  }
  // A notifier that is stopped here destroys the descriptor itself; one that ended
  // on its own meanwhile (it could not reach the notification port) has left it to us.
  if (cd->notifierThread.load() && nqrTerminateNotifier(cd) == 1) return 1;
  { std::lock_guard lock(cd->notifierSocketLock); }  // a notifier giving up is done with `cd`
  nqrServerQueueDel(cd);
  return 1;
}

extern "C" void nqrServerQueueDel(ConnectDescr* cd) {
  std::unique_ptr<ConnectDescr> removed(QueueRemoveSameSocket(cd));
  if (!removed) return;
  int fd = removed->requestSocket;
  ::shutdown(fd, SHUT_RDWR);
  NQR_TRACE("NQRPC: closeSocket %d", fd);
  ::close(fd);
  removed->requestSocket = kNoSocket;
}

extern "C" int nqrGetNrOfMadeConnections() {
  return QueueCount();
}

extern "C" int nqrIsThreadRunning(int threadId) {
  NQR_TRACE("nqServer: ResponderList Check:");
  return ResponderListHas(threadId) ? 1 : 0;
}

extern "C" void* nqrGetConnectionParams(unsigned id) {
  NQR_TRACE("NQRPC: nqrGetConnectionParams: %u", id);
  ConnectDescr* cd = ResponderListFind(id);
  return cd != nullptr ? cd->connectionParams : nullptr;
}

extern "C" int nqrTerminateResponder() {
  NQR_TRACE("nqRPC:nqrTerminateResponder: Terminating responder...");
  // This client never opens a responder socket; only the flag and the notifier remain.
  return nqrTerminateNotifier(nullptr);
}
