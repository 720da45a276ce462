/*
 * Runs a loopback test server that plays a prebuilt script against the first connection it
 * accepts, on a background thread, and records what it receives. The builder methods append Steps
 * to script_, and Start then launches Play. Play accepts, runs each step through PlayStep and sets
 * done_. It then drains leftover bytes until the client closes, and finally sets closed_. mutex_
 * guards the recorded data, the flags and the release count, and changed_ wakes WaitDone,
 * WaitClosed and pending WaitRelease steps. The script must be complete before Start, because the
 * thread reads script_ without the lock.
 */
#include "tests/support/scripted_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace qorv::testing {

std::string Frame(std::string_view body) {
  char header[16];
  // The length is written as ten zero-padded digits, so a body "abc" gives the frame
  // "0000000003abc".
  std::snprintf(header, sizeof header, "%010d", static_cast<int>(body.size()));
  std::string frame(header);
  frame.append(body);
  return frame;
}

namespace {

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a send on a connection the client has closed fail with an error instead
    // of raising SIGPIPE.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

ScriptedPeer::ScriptedPeer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) throw std::runtime_error("ScriptedPeer: socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, which getsockname reads back below.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listener_);
    throw std::runtime_error("ScriptedPeer: cannot listen on loopback");
  }
  port_ = ntohs(addr.sin_port);
}

ScriptedPeer::~ScriptedPeer() {
  stopping_ = true;
  {
    std::lock_guard lock(mutex_);
    // Enough releases are added for any pending or later WaitRelease step to pass, so the thread
    // can reach its end before the join.
    releases_ += 1000;
  }
  changed_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  int fd = connection_.load();
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  // The exchange ensures that only one of the destructor and Play closes the connection.
  fd = connection_.exchange(-1);
  if (fd >= 0) ::close(fd);
  ::close(listener_);
}

ScriptedPeer& ScriptedPeer::ReadFrame() {
  script_.emplace_back(Step::kReadFrame);
  return *this;
}
ScriptedPeer& ScriptedPeer::ReadRaw(size_t count) {
  script_.emplace_back(Step::kReadRaw, count);
  return *this;
}
ScriptedPeer& ScriptedPeer::SendFrame(std::string_view body) {
  script_.emplace_back(Step::kSend, 0, Frame(body));
  return *this;
}
ScriptedPeer& ScriptedPeer::SendRaw(std::string_view bytes) {
  script_.emplace_back(Step::kSend, 0, std::string(bytes));
  return *this;
}
ScriptedPeer& ScriptedPeer::Run(std::function<void()> action) {
  script_.emplace_back(Step::kRun, 0, std::string(), std::move(action));
  return *this;
}
ScriptedPeer& ScriptedPeer::WaitRelease() {
  script_.emplace_back(Step::kWaitRelease);
  return *this;
}
ScriptedPeer& ScriptedPeer::Close() {
  script_.emplace_back(Step::kClose);
  return *this;
}

void ScriptedPeer::Start() {
  thread_ = std::thread([this] { Play(); });
}

void ScriptedPeer::Release() {
  {
    std::lock_guard lock(mutex_);
    ++releases_;
  }
  changed_.notify_all();
}

bool ScriptedPeer::WaitDone(int timeoutMs) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done_; });
  // This returns false if the time runs out or if Fail recorded an error, even when the script
  // finished.
  return done_ && error_.empty();
}

bool ScriptedPeer::WaitClosed(int timeoutMs) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return closed_; });
  return closed_;
}

std::vector<std::string> ScriptedPeer::frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}
std::vector<std::string> ScriptedPeer::raws() const {
  std::lock_guard lock(mutex_);
  return raws_;
}
std::string ScriptedPeer::stream() const {
  std::lock_guard lock(mutex_);
  return stream_;
}
std::string ScriptedPeer::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void ScriptedPeer::Fail(std::string why) {
  std::lock_guard lock(mutex_);
  if (error_.empty()) error_ = std::move(why);
}

bool ScriptedPeer::ReadExactly(int fd, size_t count, std::string& out) {
  out.clear();
  char buffer[65536];
  while (out.size() < count) {
    // Each read is capped at the bytes still wanted, so data meant for the next step stays in the
    // socket. A count of 0 returns true with empty output.
    size_t want = std::min(sizeof buffer, count - out.size());
    ssize_t n = ::recv(fd, buffer, want, 0);
    if (n <= 0) return false;
    out.append(buffer, static_cast<size_t>(n));
    std::lock_guard lock(mutex_);
    // stream_ gets every byte read, frame headers included.
    stream_.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

bool ScriptedPeer::PlayStep(int fd, const Step& step) {
  std::string bytes;
  switch (step.kind) {
    case Step::kReadFrame: {
      if (!ReadExactly(fd, 10, bytes)) {
        Fail("connection closed before a frame header");
        return false;
      }
      // Only digits pass, so a sign, space or letter fails the step. For "0000000005", strtoul
      // gives 5 and the next five bytes are read as the body.
      for (char c : bytes) {
        if (c < '0' || c > '9') {
          Fail("frame header is not ten digits: " + bytes);
          return false;
        }
      }
      size_t length = std::strtoul(bytes.c_str(), nullptr, 10);
      if (!ReadExactly(fd, length, bytes)) {
        Fail("connection closed inside a frame body");
        return false;
      }
      std::lock_guard lock(mutex_);
      frames_.push_back(bytes);
      return true;
    }
    case Step::kReadRaw:
      if (!ReadExactly(fd, step.count, bytes)) {
        Fail("connection closed inside raw bytes");
        return false;
      }
      {
        std::lock_guard lock(mutex_);
        raws_.push_back(bytes);
      }
      return true;
    case Step::kSend:
      if (!SendAll(fd, step.bytes)) {
        Fail("send failed");
        return false;
      }
      return true;
    case Step::kRun:
      // The action runs on the peer thread with no lock held.
      step.action();
      return true;
    case Step::kWaitRelease: {
      std::unique_lock lock(mutex_);
      // Each step consumes one release, so a Release made before the step is reached lets it pass
      // at once.
      changed_.wait(lock, [&] { return releases_ > 0; });
      --releases_;
      return true;
    }
    case Step::kClose:
      // Returning false ends the script; Play tells this apart from a failure by the step's kind.
      return false;
  }
  return false;
}

// Records what else arrives on `fd` and counts (and closes) later connections, until
// the client closes `fd` or the peer stops.
void ScriptedPeer::Drain(int fd) {
  char buffer[65536];
  while (!stopping_) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {listener_, POLLIN, 0}};
    // The 50 ms timeout lets the loop notice stopping_ even when nothing arrives.
    if (::poll(fds, 2, 50) < 0) return;
    if (fds[1].revents & POLLIN) {
      int extra = ::accept(listener_, nullptr, nullptr);
      if (extra >= 0) {
        ++accepted_;
        ::close(extra);
      }
    }
    // On hang-up or error, recv returns 0 or -1 and the drain ends.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      std::lock_guard lock(mutex_);
      stream_.append(buffer, static_cast<size_t>(n));
    }
  }
}

void ScriptedPeer::Play() {
  int fd = ::accept(listener_, nullptr, nullptr);
  if (fd < 0) {
    Fail("no connection");
    std::lock_guard lock(mutex_);
    // With no connection, both flags are set so that WaitDone and WaitClosed waiters wake at once.
    done_ = closed_ = true;
    changed_.notify_all();
    return;
  }
  ++accepted_;
  connection_ = fd;
  bool closedByScript = false;
  for (const Step& step : script_) {
    if (stopping_) break;
    if (!PlayStep(fd, step)) {
      // A failed step or a Close step ends the script early.
      closedByScript = step.kind == Step::kClose;
      break;
    }
  }
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
  // After Close or a failure there is no drain, and the connection is closed at once.
  if (!closedByScript && error_.empty()) Drain(fd);
  fd = connection_.exchange(-1);
  if (fd >= 0) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

}  // namespace qorv::testing
