/*
 * Drains the listening socket in bursts of at most kAcceptsPerWake accepts from the watch's
 * readable callback, handing each new socket to accepted_; running out of resources, or any
 * unexpected error, arms pause_ instead, and its alarm calls Start to watch the socket again.
 */
#include "peers/server/listener.h"

#include <sys/socket.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qorv::server {
namespace {

constexpr int kFirstPauseMs = 50;
constexpr int kLongestPauseMs = 1000;
// Accepted per wake-up, so that a flood of connections does not starve the clients
// already connected.
constexpr int kAcceptsPerWake = 64;

bool OutOfResources(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS;
}

}  // namespace

Listener::Listener(EventLoop& loop, int listen_fd, std::function<void(int fd)> accepted)
    : listen_fd_(listen_fd), accepted_(std::move(accepted)), watch_(loop, listen_fd), pause_(loop) {}

void Listener::Start() {
  watch_.OnReadable([this] { AcceptReady(); });
}

void Listener::Stop() {
  stopped_ = true;
  watch_.Cancel();
  pause_.Cancel();
}

void Listener::AcceptReady() {
  if (stopped_) return;
  for (int i = 0; i < kAcceptsPerWake; ++i) {
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      pause_ms_ = 0;
      accepted_(fd);
      continue;
    }
    // These errors concern one aborted or refused connection, so the next accept is tried; each
    // still counts toward the burst.
    if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO || errno == EPERM) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
    if (OutOfResources(errno)) {
      if (pause_ms_ == 0) {
        std::fprintf(stderr, "QorvServer: cannot accept connections (%s); pausing\n",
                     std::strerror(errno));
      }
      // The back-off doubles from 50 ms: 50, 100, 200, 400, 800, then 1000 at most. A successful
      // accept resets it to 0, so the stderr line above prints once per episode.
      pause_ms_ = pause_ms_ == 0 ? kFirstPauseMs : std::min(pause_ms_ * 2, kLongestPauseMs);
      pause_.Set(std::chrono::milliseconds(pause_ms_), [this] { Start(); });
      return;
    }
    std::fprintf(stderr, "QorvServer: accept: %s\n", std::strerror(errno));
    pause_.Set(std::chrono::milliseconds(kFirstPauseMs), [this] { Start(); });
    return;
  }
  Start();
}

}  // namespace qorv::server
