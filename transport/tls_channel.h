// The client's end of a TLS connection over a connected blocking socket: the
// handshake with its checks (certificate and host name, or the pinned fingerprint),
// then whole reads and writes. The protocol inside is the plain one, unchanged.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "transport/tls_settings.h"

typedef struct ssl_st SSL;

namespace nqrpc {

// Longest wait for the server's part of the handshake; after it the protocol's own
// rules apply (no time-outs).
inline constexpr int kTlsHandshakeTimeoutMs = 15000;

class TlsChannel {
 public:
  // Runs the handshake on `fd` (not owned) to `host`:`port` and checks the server
  // as `settings` say. Null, with `error` telling what failed in words an
  // administrator can act on, when the handshake or a check fails.
  static std::unique_ptr<TlsChannel> Open(int fd, const std::string& host, int port,
                                          const TlsSettings& settings, std::string& error);
  ~TlsChannel();
  TlsChannel(const TlsChannel&) = delete;
  TlsChannel& operator=(const TlsChannel&) = delete;

  // Blocking read of 1 to `size` bytes: the count, or 0 when the stream ended or
  // failed (errno set, ECONNRESET when TLS itself failed).
  ssize_t Read(void* data, size_t size);
  // Blocking write of all `size` bytes; false when the stream failed (errno set).
  bool WriteAll(const void* data, size_t size);
  // Bytes received and decrypted but not yet read.
  int Pending() const;

 private:
  explicit TlsChannel(SSL* ssl) : ssl_(ssl) {}
  SSL* ssl_;
};

}  // namespace nqrpc
