#include "peers/server/connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "transport/codec/frame.h"

namespace qorv::server {

Connection::Connection(int fd) : fd_(fd) {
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
  close(fd_);
}

bool Connection::ReadExact(char* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = recv(fd_, data + done, count - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      error_ = "connection closed by the client";
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      error_ = "time-out waiting for the client";
    } else {
      error_ = std::string("receive failed: ") + std::strerror(errno);
    }
    return false;
  }
  return true;
}

bool Connection::ReadFrame(std::string& body, size_t limit) {
  char header[codec::kFrameHeaderSize];
  if (!ReadExact(header, sizeof(header))) return false;
  size_t length = 0;
  codec::FrameHeaderStatus status = codec::ParseFrameHeader(header, length);
  if (status != codec::FrameHeaderStatus::kOk) {
    error_ = codec::FrameHeaderStatusText(status);
    return false;
  }
  if (length > limit) {
    error_ = "frame of " + std::to_string(length) + " bytes exceeds the limit of " +
             std::to_string(limit);
    return false;
  }
  body.resize(length);
  return ReadExact(body.data(), length);
}

bool Connection::ReadRaw(size_t count, const std::function<bool(std::string_view)>& sink) {
  std::string piece;
  while (count > 0) {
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
    ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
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

void Connection::SetReadTimeout(int milliseconds) {
  timeval tv{};
  tv.tv_sec = milliseconds / 1000;
  tv.tv_usec = (milliseconds % 1000) * 1000;
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
}

void Connection::Shutdown() {
  shutdown(fd_, SHUT_RDWR);
}

}  // namespace qorv::server
