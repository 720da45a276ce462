// One accepted TCP socket: framed messages ("%010d" length, then the body) and raw
// bytes, with a body limit and an optional read time-out. Blocking; owned by the
// thread that serves it; Shutdown may be called from another thread to end it.
#pragma once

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

  // 0: no time-out (blocking reads wait forever).
  void SetReadTimeout(int milliseconds);
  // Wakes a blocked read or write in another thread; they then fail.
  void Shutdown();

  const std::string& error() const { return error_; }
  // The peer's address as dotted text, and whether it is a loopback address.
  const std::string& peer_address() const { return peer_address_; }
  bool peer_is_loopback() const { return peer_is_loopback_; }
  int fd() const { return fd_; }

 private:
  bool ReadExact(char* data, size_t count);

  int fd_;
  std::string error_;
  std::string peer_address_;
  bool peer_is_loopback_ = false;
};

}  // namespace qorv::server
