// One accepted TCP socket: framed messages ("%010d" length, then the body) and raw
// bytes, with a body limit and time limits. The socket is non-blocking (the event
// loop watches it between requests); the calls here wait for it themselves, so a
// handler on a worker thread reads and writes as if it were blocking. Used by one
// thread at a time; Shutdown may be called from another thread to end a wait.
// A connection accepted on the TLS port carries the protocol inside TLS; one whose
// client speaks plain text there is told so (plain_on_tls_port) and never served.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "peers/server/tls.h"

namespace qorv::server {

class Connection {
 public:
  // `tls`: the connection came to the TLS port (the context outlives it).
  explicit Connection(int fd, const TlsContext* tls = nullptr);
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

  // One non-blocking read, for the event loop: >0 bytes read; 0 when the stream
  // ended or failed (error() says which); -1 when nothing is there yet.
  ssize_t TryReceive(char* data, size_t capacity);
  // Bytes already received and decrypted that the socket no longer shows as
  // readable: whoever waits for the socket must take these first.
  bool HasBuffered() const { return tls_ && tls_->HasBuffered(); }
  bool tls() const { return tls_ != nullptr; }
  // The client sent plain text to the TLS port; its bytes are read as plain frames
  // so that each request can be refused with a text it understands.
  bool plain_on_tls_port() const { return plain_on_tls_port_; }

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
  // One read: >0 bytes, 0 ended or failed (error() set), -1 wait for `wait_for`.
  ssize_t ReadOnce(char* data, size_t capacity, short& wait_for);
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
  std::unique_ptr<TlsStream> tls_;
  bool tls_checked_ = false;  // the first byte from the client has been looked at
  bool plain_on_tls_port_ = false;
};

}  // namespace qorv::server
