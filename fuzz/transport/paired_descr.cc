/*
 * Builds a ConnectDescr connected through a UNIX socket pair. The descriptor holds one end and is
 * listed in the ServerQueue, while two threads on the other end send the scripted server bytes,
 * half-close, and drain whatever the client writes. The destructor unlists the descriptor unless
 * the transport already did, shuts the peer so both threads return, and aborts if any descriptor
 * is still counted.
 */
#include "fuzz/transport/paired_descr.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "transport/codec/frame.h"

namespace fuzz {

PairedDescr::PairedDescr(std::string serverBytes) {
  // With SIGPIPE ignored, a write to a closed end returns an error instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) {
    std::perror("socketpair");
    std::abort();
  }
  cd_ = new ConnectDescr;
  cd_->requestSocket = sv[0];
  cd_->connected = 1;
  cd_->serverAddress = "127.0.0.1";
  std::snprintf(cd_->serverVersion, sizeof cd_->serverVersion, "11.1");
  nqrpc::QueueAdd(cd_);
  peer_ = sv[1];
  int peer = peer_;
  writer_ = std::thread([peer, bytes = std::move(serverBytes)] {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(peer, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::shutdown(peer, SHUT_WR);
  });
  reader_ = std::thread([peer] {
    char buffer[4096];
    while (::recv(peer, buffer, sizeof buffer, 0) > 0) {
    }
  });
}

PairedDescr::~PairedDescr() {
  // Not listed any more when the transport has already removed and destroyed it.
  if (nqrpc::IsValid(cd_)) nqrServerQueueDel(cd_);
  ::shutdown(peer_, SHUT_RDWR);
  writer_.join();
  reader_.join();
  ::close(peer_);
  // Checked after this descriptor is unlisted, so any other descriptor left behind by the call
  // under test ends the run.
  if (nqrGetNrOfMadeConnections() != 0) {
    std::fprintf(stderr, "a descriptor was left in the ServerQueue\n");
    std::abort();
  }
}

std::string Frame(std::string_view body) {
  return codec::EncodeFrame(body);
}

void CheckTexts(const ConnectDescr* cd) {
  // memchr over the whole array tells whether a NUL lies anywhere inside it.
  if (std::memchr(cd->errorText, '\0', sizeof cd->errorText) == nullptr ||
      std::memchr(cd->serverVersion, '\0', sizeof cd->serverVersion) == nullptr) {
    std::fprintf(stderr, "a descriptor text is not terminated within its array\n");
    std::abort();
  }
}

}  // namespace fuzz
