/*
 * Wraps a non-blocking socket, optionally with TlsStream, in calls that wait as if blocking.
 * ReadOnce is the single read step; ReceiveSome loops it with Wait, and ReadExact, ReadRaw and
 * ReadFrame build on that, while TryReceive is the event loop's variant. Wait polls with the
 * nearer of the login deadline, an atomic another thread may set, and the per-call wait limit.
 * Failures land in error_ and return as false or 0.
 */
#include "peers/server/connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "peers/server/frame_assembler.h"
#include "transport/codec/frame.h"

namespace qorv::server {

namespace {
// The first byte of every TLS connection: a handshake record.
constexpr unsigned char kTlsHandshakeRecord = 0x16;
}  // namespace

Connection::Connection(int fd, const TlsContext* tls)
    : fd_(fd), tls_(tls != nullptr ? std::make_unique<TlsStream>(*tls, fd) : nullptr),
      tls_checked_(tls == nullptr) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  if (getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
      inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text));
      peer_is_loopback_ = (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    } else if (address.ss_family == AF_INET6) {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
      inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof(text));
      peer_is_loopback_ = IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    // Stays empty when getpeername fails or the family is neither.
    peer_address_ = text;
  }
  int on = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  // After login a connection waits for its client without a time limit; probing the
  // idle connection ends one whose client vanished (a console that lost power or its
  // network) within minutes, giving back what it held (the editing section, a long
  // operation waiting for an answer) instead of holding it until the server stops.
  int idle_seconds = 120, interval_seconds = 15, probes = 8;
  setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
  setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle_seconds, sizeof(idle_seconds));
  setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &interval_seconds, sizeof(interval_seconds));
  setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof(probes));
}

Connection::~Connection() {
  // The TLS stream goes before the descriptor it was built on is closed.
  tls_.reset();
  close(fd_);
}

void Connection::SetDeadline(std::chrono::steady_clock::time_point deadline) {
  // Stored as atomic nanoseconds so another thread can set it; Wait reads it once on entry, so a
  // change applies from the next call.
  deadline_ns_ = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch())
                     .count();
}

bool Connection::DeadlinePassed() const {
  return std::chrono::steady_clock::now().time_since_epoch() >=
         std::chrono::nanoseconds(deadline_ns_.load());
}

bool Connection::Wait(short events) {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  const int64_t deadline_ns = deadline_ns_;
  // Fixed once per call, so EINTR retries do not extend the limit; the timeout itself is
  // recomputed each round.
  const steady_clock::time_point limit_at = steady_clock::now() + milliseconds(wait_limit_ms_);
  for (;;) {
    // The nearer of the deadline and the wait limit; forever when neither is set.
    int64_t timeout_ms = INT_MAX;
    bool limited = false;
    const steady_clock::duration now = steady_clock::now().time_since_epoch();
    if (deadline_ns != INT64_MAX) {
      limited = true;
      // A deadline 2.5 s away gives 2500 ms. A passed one is negative, is clamped to 0, and poll
      // returns 0 at once, reported as a time-out.
      timeout_ms = (deadline_ns - std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) /
                   1000000;
    }
    if (wait_limit_ms_ > 0) {
      limited = true;
      timeout_ms = std::min<int64_t>(
          timeout_ms, std::chrono::duration_cast<milliseconds>(limit_at.time_since_epoch() - now).count());
    }
    pollfd waiting{fd_, events, 0};
    int ready = poll(&waiting, 1,
                     limited ? static_cast<int>(std::clamp<int64_t>(timeout_ms, 0, INT_MAX)) : -1);
    if (ready > 0) return true;
    if (ready < 0 && errno == EINTR) continue;
    error_ = ready < 0 ? std::string("poll failed: ") + std::strerror(errno)
                       : std::string("time-out waiting for the client");
    return false;
  }
}

ssize_t Connection::ReadOnce(char* data, size_t capacity, short& wait_for) {
  wait_for = POLLIN;
  // Peeks one byte without consuming it. With nothing there yet it returns -1 to wait for POLLIN
  // and checks again later. Any byte other than 0x16 switches to plain reading, and the byte stays
  // for whichever path reads it.
  if (!tls_checked_) {
    unsigned char first = 0;
    ssize_t n = recv(fd_, &first, 1, MSG_DONTWAIT | MSG_PEEK);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return -1;
    tls_checked_ = true;
    if (n == 1 && first != kTlsHandshakeRecord) {
      plain_on_tls_port_ = true;
      tls_.reset();
    }
  }
  if (tls_) {
    TlsStream::Want want;
    ssize_t n = tls_->Read(data, capacity, want);
    if (n > 0) return n;
    if (n == -1) {
      // TLS may need to send before it can read, so the wait direction comes from the stream.
      wait_for = want == TlsStream::Want::kWrite ? POLLOUT : POLLIN;
      return -1;
    }
    error_ = n == 0 ? std::string("connection closed by the client") : tls_->error();
    return 0;
  }
  for (;;) {
    ssize_t n = recv(fd_, data, capacity, MSG_DONTWAIT);
    if (n > 0) return n;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
    error_ = n == 0 ? std::string("connection closed by the client")
                    : std::string("receive failed: ") + std::strerror(errno);
    return 0;
  }
}

ssize_t Connection::TryReceive(char* data, size_t capacity) {
  for (;;) {
    short wait_for = POLLIN;
    ssize_t n = ReadOnce(data, capacity, wait_for);
    // POLLIN waits are left to the event loop; only the rare POLLOUT wait is done here.
    if (n != -1 || wait_for == POLLIN) return n;
    // TLS wants to send before it can read on (its handshake, when the socket's send
    // buffer is full): rare and short, so waited for here, within the time limits.
    if (!Wait(POLLOUT)) return 0;
  }
}

size_t Connection::ReceiveSome(char* data, size_t capacity) {
  for (;;) {
    short wait_for = POLLIN;
    ssize_t n = ReadOnce(data, capacity, wait_for);
    if (n >= 0) return static_cast<size_t>(n);
    if (!Wait(wait_for)) return 0;
  }
}

bool Connection::ReadExact(char* data, size_t count) {
  for (size_t done = 0; done < count;) {
    size_t n = ReceiveSome(data + done, count - done);
    if (n == 0) return false;
    done += n;
  }
  return true;
}

bool Connection::ReadFrame(std::string& body, size_t limit) {
  FrameAssembler assembler(limit);
  for (;;) {
    std::span<char> space = assembler.Space();
    size_t count = ReceiveSome(space.data(), space.size());
    if (count == 0) return false;
    switch (assembler.Commit(count)) {
      case FrameAssembler::Status::kNeedMore:
        continue;
      case FrameAssembler::Status::kFrame:
        body = assembler.TakeBody();
        return true;
      case FrameAssembler::Status::kTooLarge:
      case FrameAssembler::Status::kSkipped:
        // kTooLarge and kSkipped both fail with the announced size in the text.
        error_ = "frame of " + std::to_string(assembler.announced()) +
                 " bytes exceeds the limit of " + std::to_string(limit);
        return false;
      case FrameAssembler::Status::kBadHeader:
        error_ = codec::FrameHeaderStatusText(codec::FrameHeaderStatus::kNotDigits);
        return false;
    }
  }
}

bool Connection::ReadRaw(size_t count, const std::function<bool(std::string_view)>& sink) {
  std::string piece;
  while (count > 0) {
    // Pieces of at most 64 KiB bound the buffer. Traced: 150000 bytes arrive as 65536, 65536 and
    // 18928.
    size_t n = count < 65536 ? count : 65536;
    piece.resize(n);
    if (!ReadExact(piece.data(), n)) return false;
    if (!sink(piece)) {
      error_ = "could not store the received data";
      return false;
    }
    count -= n;
  }
  return true;
}

bool Connection::ReadRaw(size_t count, std::string& out) {
  out.clear();
  return ReadRaw(count, [&out](std::string_view piece) {
    out.append(piece);
    return true;
  });
}

bool Connection::WriteRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n;
    short wait_for = POLLOUT;
    if (tls_) {
      TlsStream::Want want;
      n = tls_->Write(bytes.data(), bytes.size(), want);
      // -2 is a fatal TLS error. A -1 is turned into EAGAIN so that both paths share the wait
      // branch below, waiting for whatever direction TLS asked for.
      if (n == -2) {
        error_ = tls_->error();
        return false;
      }
      if (want == TlsStream::Want::kRead) wait_for = POLLIN;
      if (n == -1) errno = EAGAIN;
    } else {
      // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
      n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!Wait(wait_for)) return false;
      continue;
    }
    if (n <= 0) {
      error_ = std::string("send failed: ") + std::strerror(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool Connection::WriteFrame(std::string_view body) {
  if (!codec::FrameBodyFits(body.size())) {
    error_ = "reply too large";
    return false;
  }
  return WriteRaw(codec::EncodeFrame(body));
}

void Connection::Shutdown() {
  // Shuts down without closing, so a poll in another thread wakes while the descriptor stays owned
  // until the destructor.
  shutdown(fd_, SHUT_RDWR);
}

}  // namespace qorv::server
