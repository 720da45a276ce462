// One accepted TCP socket: framed messages ("%010d" length, then the body) and raw
// bytes, with a body limit and time limits. The socket is non-blocking (the event
// loop watches it between requests); the calls here wait for it themselves, so a
// handler on a worker thread reads and writes as if it were blocking. Used by one
// thread at a time; Shutdown may be called from another thread to end a wait.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qorv::server {

class Connection {
 public:
  explicit Connection(int fd);
  ~Connection();  // closes the socket
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Reads one frame into `body`. False on end of stream, a socket error, a time-out,
  // a header that is not ten digits or a body longer than `limit`; error() says which.
  bool ReadFrame(std::string& body, size_t limit);
  // Reads exactly `count` unframed bytes, handing them to `sink` in pieces of at most
  // 64 KiB. False when the stream ends early or `sink` returns false.
  bool ReadRaw(size_t count, const std::function<bool(std::string_view)>& sink);
  bool ReadRaw(size_t count, std::string& out);

  bool WriteFrame(std::string_view body);
  bool WriteRaw(std::string_view bytes);

  // Every read and write fails once `deadline` has passed (the login deadline).
  void SetDeadline(std::chrono::steady_clock::time_point deadline);
  bool DeadlinePassed() const;
  // The longest one read or write waits for the client; 0: no limit.
  void SetWaitLimit(int milliseconds) { wait_limit_ms_ = milliseconds; }
  // Wakes a blocked read or write in another thread; they then fail.
  void Shutdown();

  const std::string& error() const { return error_; }
  // The peer's address as dotted text, and whether it is a loopback address.
  const std::string& peer_address() const { return peer_address_; }
  bool peer_is_loopback() const { return peer_is_loopback_; }
  int fd() const { return fd_; }

 private:
  bool ReadExact(char* data, size_t count);
  // Receives 1 to `capacity` bytes, waiting as the limits allow; 0 with error() set
  // when the stream ended, failed or timed out.
  size_t ReceiveSome(char* data, size_t capacity);
  // Waits until the socket is ready for `events` (POLLIN/POLLOUT); false with
  // error() set when a time limit passed first.
  bool Wait(short events);

  int fd_;
  std::atomic<int64_t> deadline_ns_{INT64_MAX};  // steady clock; INT64_MAX: none
  int wait_limit_ms_ = 0;
  std::string error_;
  std::string peer_address_;
  bool peer_is_loopback_ = false;
};

}  // namespace qorv::server
