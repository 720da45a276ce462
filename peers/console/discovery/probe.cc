/*
 * Probes hosts for a backup server by resolving each name to an IPv4 address, connecting without
 * blocking, sending the framed "nqrGetServerVersion" request and reading one framed reply. After
 * name resolution a single deadline is fixed, and every helper waits through WaitFor against it,
 * so connect, send and receive together take at most the timeout. ProbeOne records the failure
 * text of the first step that fails and returns at once. ProbeAll runs ProbeOne on worker threads
 * that take target indices from one shared atomic counter.
 */
#include "peers/console/discovery/probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "transport/codec/frame.h"

namespace discovery {
namespace {

using Clock = std::chrono::steady_clock;

// The longest version reply we wait for; a server's is a few bytes.
constexpr size_t kMaxReply = 4096;

// Owns one descriptor and closes it when destroyed, so every early return in ProbeOne releases the
// socket. Copying is deleted so two owners can never close the same descriptor; a negative
// descriptor from a failed socket() is held but not closed.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// strerror's text, from a function that is safe on several threads at once.
std::string ErrorText(int code) { return std::generic_category().message(code); }

// The time still left, truncated to whole milliseconds and never negative, so poll never gets a
// negative (infinite) timeout. For example, 250.7 ms left gives 250; a deadline already passed
// gives 0, which makes poll return at once.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

// Waits until the socket is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  // Retries after EINTR with the wait recomputed from the deadline, so a signal neither shortens
  // nor extends the total. poll also reports error and hang-up conditions as ready; the caller's
  // next call then sees the error.
  for (;;) {
    pollfd p{fd, events, 0};
    int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Dotted IPv4 text is used as it is without a lookup; any other name goes through getaddrinfo
// restricted to IPv4, and only its first address is used.
bool Resolve(const std::string& host, in_addr& out, std::string& failure) {
  if (inet_pton(AF_INET, host.c_str(), &out) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (status != 0 || found == nullptr) {
    failure = std::string("name not found (") + gai_strerror(status) + ")";
    return false;
  }
  // The hints ask for AF_INET only, so ai_addr holds a sockaddr_in.
  out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  return true;
}

// On a non-blocking socket connect normally returns EINPROGRESS; completion shows as writability,
// and SO_ERROR then holds the real outcome, e.g. a refused connection, whose text becomes the
// failure.
bool Connect(const Socket& socket, const in_addr& address, int port, Clock::time_point deadline,
             std::string& failure) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  peer.sin_addr = address;
  if (::connect(socket.fd(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0 &&
      errno != EINPROGRESS) {
    failure = ErrorText(errno);
    return false;
  }
  if (!WaitFor(socket.fd(), POLLOUT, deadline)) {
    failure = "no answer in time";
    return false;
  }
  int error = 0;
  socklen_t length = sizeof error;
  ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
  if (error != 0) {
    failure = ErrorText(error);
    return false;
  }
  return true;
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a write to a closed peer
// into an error return instead of a SIGPIPE that would end the program.
bool SendAll(const Socket& socket, const std::string& bytes, Clock::time_point deadline) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    if (!WaitFor(socket.fd(), POLLOUT, deadline)) return false;
    ssize_t n = ::send(socket.fd(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// The reply body, or false when none came whole in time.
bool ReceiveReply(const Socket& socket, Clock::time_point deadline, std::string& body) {
  // Feeds what arrives into the frame reader until it yields a whole frame. Once more than
  // kMaxReply bytes are buffered without one, the loop gives up; a recv of 0 means the peer closed
  // before the frame was complete.
  codec::FrameReader reader;
  char buffer[1024];
  while (reader.buffered() <= kMaxReply) {
    if (!WaitFor(socket.fd(), POLLIN, deadline)) return false;
    ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    if (reader.failed()) return false;
    if (reader.Next(body)) return true;
  }
  return false;
}

}  // namespace

ProbeResult ProbeOne(const ProbeTarget& target, int timeoutMs) {
  ProbeResult result;
  in_addr address{};
  if (!Resolve(target.host, address, result.failure)) return result;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  result.address = text;

  // The deadline starts only after resolution, so lookup time does not count against timeoutMs.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.fd() < 0) {
    result.failure = ErrorText(errno);
    return result;
  }
  if (!Connect(socket, address, target.port, deadline, result.failure)) return result;
  std::string body;
  if (!SendAll(socket, codec::EncodeFrame("nqrGetServerVersion"), deadline) ||
      !ReceiveReply(socket, deadline, body)) {
    result.failure = "no version reply";
    return result;
  }
  // A server answers "1~~<version>"; anything else is some other program.
  if (body.rfind("1~~", 0) != 0) {
    result.failure = "not a backup server";
    return result;
  }
  std::string version = body.substr(3);
  // For "1~~11.1~~x" the rest is "11.1~~x" and the version "11.1"; without a second "~~" find
  // gives npos and the whole rest is kept.
  result.version = version.substr(0, version.find("~~"));
  result.answered = true;
  return result;
}

std::vector<ProbeResult> ProbeAll(const std::vector<ProbeTarget>& targets, int timeoutMs,
                                  int parallel) {
  // Sized in advance so each worker writes only the slot of an index it took; next++ is atomic, so
  // each index is handed to exactly one thread.
  std::vector<ProbeResult> results(targets.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < targets.size(); i = next++) results[i] = ProbeOne(targets[i], timeoutMs);
  };
  // At least one thread, at most one per target: 100 targets with parallel 32 start 32 threads,
  // and zero targets start none and return an empty vector.
  size_t count = std::min<size_t>(static_cast<size_t>(std::max(parallel, 1)), targets.size());
  std::vector<std::thread> workers;
  for (size_t i = 0; i < count; ++i) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  return results;
}

}  // namespace discovery
