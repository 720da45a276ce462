// TLS for the request and notification ports: the server's certificate and key
// (TLS 1.3 only), a non-blocking TLS stream over an accepted socket, and the
// self-signed certificate of a first installation. The protocol inside is unchanged.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace qorv::server {

// The server's TLS settings: certificate chain and private key, TLS 1.3 only.
class TlsContext {
 public:
  // Loads the PEM certificate (chain) and key. Null, with `error` set, when either
  // cannot be read or they do not belong together.
  static std::unique_ptr<TlsContext> Load(const std::string& cert_file,
                                          const std::string& key_file, std::string& error);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  // The certificate's SHA-256 fingerprint ("AB:CD:...", 32 bytes).
  const std::string& fingerprint() const { return fingerprint_; }
  SSL_CTX* native() const { return ctx_; }

 private:
  TlsContext() = default;
  SSL_CTX* ctx_ = nullptr;
  std::string fingerprint_;
};

// The server's end of one TLS connection over a non-blocking socket it does not own.
// The handshake runs inside the first reads. Not thread-safe: one thread at a time.
class TlsStream {
 public:
  TlsStream(const TlsContext& context, int fd);
  ~TlsStream();
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  // What a read or write that did not move bytes is waiting for.
  enum class Want { kNothing, kRead, kWrite };

  // Reads up to `capacity` bytes. >0: bytes read; 0: the stream ended cleanly;
  // -1: nothing now, `want` says on what to wait; -2: failed (error() says why).
  ssize_t Read(char* data, size_t capacity, Want& want);
  // Writes up to `size` bytes: >0 written; -1 wait for `want`; -2 failed.
  ssize_t Write(const char* data, size_t size, Want& want);
  // Decrypted bytes held here that the socket no longer shows as readable.
  bool HasBuffered() const;

  const std::string& error() const { return error_; }

 private:
  ssize_t Result(int n, Want& want);

  SSL* ssl_ = nullptr;
  std::string error_;
};

// Writes a new self-signed certificate (QorvServer.crt, valid ten years, for the
// computer's host name, "localhost" and 127.0.0.1) and its key (QorvServer.key, mode
// 0600) into `dir`, creating the folder. False with `error` set; otherwise
// `fingerprint` holds the certificate's SHA-256 fingerprint.
bool GenerateSelfSigned(const std::string& dir, std::string& fingerprint, std::string& error);

}  // namespace qorv::server
