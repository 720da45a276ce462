/*
 * Opens the client side of a TLS 1.3 session over a socket that is already connected, then carries
 * the transport's bytes through it. Open builds a context and a session and chooses the checks:
 * the chain and the host (as an IP address or a name), or only a pinned SHA-256 fingerprint. It
 * bounds the handshake with socket time-outs, clears them afterwards, and turns any failure into
 * words through HandshakeFailure. The channel owns the SSL object, which holds the socket BIO.
 * Read and WriteAll retry on EINTR and report TLS failures through errno.
 */
#include "transport/tls_channel.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "transport/tlsbio/socket_bio.h"

namespace nqrpc {
namespace {

struct CtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// Takes the oldest queued error and discards the rest, so the next call starts clean; empty when
// nothing is queued or the reason has no text.
std::string OpenSslText() {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "";
  const char* reason = ERR_reason_error_string(code);
  return reason != nullptr ? reason : "";
}

// Upper-case hex with no separators, 64 characters for SHA-256; empty on failure, so it never
// equals a non-empty pin.
std::string Sha256Hex(X509* cert) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(cert, EVP_sha256(), digest, &length) != 1) return "";
  std::string text;
  char byte[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(byte, sizeof(byte), "%02X", digest[i]);
    text += byte;
  }
  return text;
}

// "AB12CD" becomes "AB:12:CD", the form shown in the mismatch message.
std::string WithColons(const std::string& hex) {
  std::string text;
  for (size_t i = 0; i < hex.size(); i += 2) {
    if (i > 0) text += ':';
    text += hex.substr(i, 2);
  }
  return text;
}

// 15000 ms gives {15 s, 0 µs}; 0 removes both limits, so later calls block without a time-out.
void SetSocketTimeouts(int fd, int ms) {
  timeval limit{ms / 1000, (ms % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// The buffer is sized for IPv6, the larger of the two forms; an IP literal is checked as an
// address, not as a name.
bool IsAddress(const std::string& host) {
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// The words for a handshake that did not complete.
std::string HandshakeFailure(SSL* ssl, int result, int savedErrno, const std::string& where) {
  // A failed verification is reported first, since it explains the failure more exactly than the
  // SSL error code.
  long verify = SSL_get_verify_result(ssl);
  if (verify != X509_V_OK) {
    return "the certificate of " + where + " is not trusted: " +
           X509_verify_cert_error_string(verify);
  }
  int code = SSL_get_error(ssl, result);
  std::string detail = OpenSslText();
  if (code == SSL_ERROR_SYSCALL || code == SSL_ERROR_ZERO_RETURN) {
    // With the receive time-out set, a silent server makes the read fail with EAGAIN, reported as
    // "within 15 s".
    if (savedErrno == EAGAIN || savedErrno == EWOULDBLOCK) {
      return "no TLS answer from " + where + " within " +
             std::to_string(kTlsHandshakeTimeoutMs / 1000) + " s";
    }
    if (detail.empty() || detail == "unexpected eof while reading") {
      return where + " ended the connection during the TLS handshake (does this port serve TLS?)";
    }
  }
  // These reasons arise when bytes that are not TLS records are read as records.
  if (detail == "wrong version number" || detail == "packet length too long" ||
      detail == "record layer failure") {
    return where + " does not answer in TLS (is this its plain port?)";
  }
  return "the TLS handshake with " + where + " failed" + (detail.empty() ? "" : ": " + detail);
}

}  // namespace

std::unique_ptr<TlsChannel> TlsChannel::Open(int fd, const std::string& host, int port,
                                             const TlsSettings& settings, std::string& error) {
  const std::string where = host + ":" + std::to_string(port);
  // Stale errors from earlier calls would otherwise be reported as this call's.
  ERR_clear_error();
  std::unique_ptr<SSL_CTX, CtxFree> ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) {
    error = "TLS cannot be set up: " + OpenSslText();
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_3_VERSION);
  // A close without close_notify then counts as a normal end, which Read reports as 0 with errno
  // 0.
  SSL_CTX_set_options(ctx.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
  // A pin alone trusts exactly that certificate, whoever signed it; otherwise the
  // chain must lead to a trusted authority and name the host.
  const bool verifyChain = !settings.caFile.empty() || settings.fingerprint.empty();
  // A CA file is used even when a pin is also set, and then both checks apply.
  if (!settings.caFile.empty()) {
    if (SSL_CTX_load_verify_locations(ctx.get(), settings.caFile.c_str(), nullptr) != 1) {
      error = "the TLS certificate authority file " + settings.caFile + " cannot be read";
      ERR_clear_error();
      return nullptr;
    }
  } else if (verifyChain) {
    SSL_CTX_set_default_verify_paths(ctx.get());
  }
  SSL_CTX_set_verify(ctx.get(), verifyChain ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
  std::unique_ptr<SSL, SslFree> ssl(SSL_new(ctx.get()));
  if (!ssl) {
    error = "TLS cannot be set up: " + OpenSslText();
    return nullptr;
  }
  // Blocking: a receive time-out during the handshake is a failure, never a retry.
  BIO* bio = tlsbio::NewSocketBio(fd, false);
  if (bio == nullptr) {
    error = "TLS cannot be set up: " + OpenSslText();
    return nullptr;
  }
  // One BIO serves reading and writing; the SSL object takes it over, so it is not freed here.
  SSL_set_bio(ssl.get(), bio, bio);
  // Blocking reads keep going past records that carry no application data instead of reporting
  // WANT_READ.
  SSL_set_mode(ssl.get(), SSL_MODE_AUTO_RETRY);
  // Only applies while SSL_VERIFY_PEER is set: an IP address is matched against the certificate's
  // addresses; a name is also sent as SNI.
  if (IsAddress(host)) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl.get()), host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl.get(), host.c_str());
    SSL_set1_host(ssl.get(), host.c_str());
  }
  SetSocketTimeouts(fd, kTlsHandshakeTimeoutMs);
  // errno is saved at once because the calls in HandshakeFailure can change it.
  errno = 0;
  int result = SSL_connect(ssl.get());
  int savedErrno = errno;
  if (result != 1) {
    error = HandshakeFailure(ssl.get(), result, savedErrno, where);
    return nullptr;
  }
  SetSocketTimeouts(fd, 0);
  if (!settings.fingerprint.empty()) {
    X509* cert = SSL_get0_peer_certificate(ssl.get());
    std::string seen = cert != nullptr ? Sha256Hex(cert) : "";
    // An exact string match, so the pin must be upper-case hex without colons.
    if (seen != settings.fingerprint) {
      error = "the certificate of " + where + " is not the pinned one (its SHA-256 fingerprint is " +
              (seen.empty() ? std::string("unknown") : WithColons(seen)) + ")";
      return nullptr;
    }
  }
  // The context's own reference drops when ctx goes out of scope; the SSL object keeps one, as the
  // destructor relies on.
  return std::unique_ptr<TlsChannel>(new TlsChannel(ssl.release()));
}

TlsChannel::~TlsChannel() {
  SSL_free(ssl_);  // and with it the context, which it holds a reference to
}

ssize_t TlsChannel::Read(void* data, size_t size) {
  ERR_clear_error();
  for (;;) {
    errno = 0;
    // SSL_read takes an int, so larger requests are capped at INT_MAX bytes.
    int n = SSL_read(ssl_, data, static_cast<int>(std::min<size_t>(size, INT_MAX)));
    if (n > 0) return n;
    int code = SSL_get_error(ssl_, n);
    if (code == SSL_ERROR_SYSCALL && errno == EINTR) continue;
    ERR_clear_error();
    // Either close_notify, or an end of stream with no system error.
    if (code == SSL_ERROR_ZERO_RETURN || (code == SSL_ERROR_SYSCALL && errno == 0)) {
      errno = 0;  // the server ended the stream
      return 0;
    }
    // A failed system call keeps its own errno; TLS-level failures become ECONNRESET.
    if (code != SSL_ERROR_SYSCALL) errno = ECONNRESET;
    return 0;
  }
}

bool TlsChannel::WriteAll(const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  ERR_clear_error();
  // SSL_write may accept only part of the bytes; the loop advances past each accepted part until
  // all are sent.
  while (size > 0) {
    errno = 0;
    int n = SSL_write(ssl_, bytes, static_cast<int>(std::min<size_t>(size, INT_MAX)));
    if (n > 0) {
      bytes += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    int code = SSL_get_error(ssl_, n);
    if (code == SSL_ERROR_SYSCALL && errno == EINTR) continue;
    ERR_clear_error();
    // A system failure that left errno at 0 is reported as ECONNRESET too, so false always comes
    // with a non-zero errno.
    if (code != SSL_ERROR_SYSCALL || errno == 0) errno = ECONNRESET;
    return false;
  }
  return true;
}

// Decrypted bytes sit in OpenSSL's buffer rather than the socket, so polling the descriptor alone
// would not show them.
int TlsChannel::Pending() const {
  return SSL_pending(ssl_);
}

}  // namespace nqrpc
