/*
 * Runs a loopback listener on a kernel-chosen port whose one background thread accepts connections
 * and hands each, with TCP_NODELAY set, to the handler, accepting the next only after the handler
 * returns. Blocking exact-size read and write loops underlie the frame helpers, which use the
 * codec's header. The destructor ends the accept loop.
 */
#include "bench/transport/bench_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "transport/codec/frame.h"

namespace bench {

// An unset or empty variable leaves affinity unchanged; a non-numeric value becomes CPU 0 through
// atoi.
void PinFromEnv(const char* variable) {
  const char* cpu = std::getenv(variable);
  if (cpu == nullptr || *cpu == '\0') return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(std::atoi(cpu), &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

BenchPeer::BenchPeer(std::function<void(int)> serve) : serve_(std::move(serve)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The address has port 0, so the kernel picks a free port, which getsockname reads back into
  // port_.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("BenchPeer: cannot listen");
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] {
    PinFromEnv("BENCH_PEER_CPU");
    for (;;) {
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      serve_(fd);
      ::close(fd);
    }
  });
}

BenchPeer::~BenchPeer() {
  ::shutdown(listener_, SHUT_RDWR);
  // The shutdown makes the blocked accept fail, ending the loop; join also waits for any running
  // handler before the descriptor closes.
  thread_.join();
  ::close(listener_);
}

// Loops because recv may return fewer bytes: with 10 wanted, 4 then 6 may arrive; a closed peer
// (0) or an error fails.
bool ReadExactly(int fd, char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::recv(fd, data, size, 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE.
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadFrame(int fd, std::string& body) {
  char header[codec::kFrameHeaderSize];
  if (!ReadExactly(fd, header, sizeof header)) return false;
  size_t length = 0;
  if (codec::ParseFrameHeader(header, length) != codec::FrameHeaderStatus::kOk) return false;
  // A zero length leaves an empty body and still succeeds.
  body.resize(length);
  return ReadExactly(fd, body.data(), length);
}

bool SendFrame(int fd, std::string_view body) {
  std::string frame = codec::EncodeFrame(body);
  return WriteAll(fd, frame.data(), frame.size());
}

int ConnectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

}  // namespace bench
