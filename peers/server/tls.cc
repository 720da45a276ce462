/*
 * Loads the server's certificate and key into an OpenSSL context that accepts only TLS 1.3, and
 * wraps each accepted non-blocking socket in a server-side SSL object. Each read or write on that
 * object comes back as bytes moved, a clean end, a wait on read or write, or a failure with a
 * message. It also makes a self-signed certificate and key for a first installation. A TlsStream
 * is built from a context that TlsContext::Load returned. OpenSSL's per-thread error queue is
 * cleared before each read or write and drained by OpenSslError, so each message comes from the
 * call just made.
 */
#include "peers/server/tls.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "transport/tlsbio/socket_bio.h"

namespace qorv::server {
namespace {

// The text of OpenSSL's oldest queued error (the queue is emptied), or `fallback`.
std::string OpenSslError(const std::string& fallback) {
  // Only the oldest code is turned into text. ERR_clear_error drops the rest so that a later call
  // does not report them. With fallback "cannot set up TLS" the result is "cannot set up TLS:
  // error:..."; an empty fallback gives the OpenSSL text alone.
  unsigned long code = ERR_get_error();
  std::string text = fallback;
  if (code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof(buffer));
    text += fallback.empty() ? "" : ": ";
    text += buffer;
  }
  ERR_clear_error();
  return text;
}

// SHA-256 gives 32 bytes, written as upper-case hex pairs joined by colons: 32×2 + 31 = 95
// characters. The result is empty when the digest fails. Four bytes hold ":XX" and its terminator.
std::string Fingerprint(X509* cert) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(cert, EVP_sha256(), digest, &length) != 1) return "";
  std::string text;
  char byte[4];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(byte, sizeof(byte), i == 0 ? "%02X" : ":%02X", digest[i]);
    text += byte;
  }
  return text;
}

// Lets unique_ptr call OpenSSL's matching free function without storing any deleter state.
template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;

// The certificate is passed as both issuer and subject because it signs itself. The extension is
// freed here whether or not it was added.
bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (extension == nullptr) return false;
  bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// Writes `text` through `write` into a new file of mode `mode`, replacing `path`
// only when every byte is written.
template <typename Write>
bool WritePem(const std::string& path, mode_t mode, Write write, std::string& error) {
  std::string temp = path + ".tmp";
  ::unlink(temp.c_str());
  // The stale temporary file was removed first, so O_EXCL creates a fresh file and does not open
  // one already at that name. The mode is set at creation, so the key file is 0600 from its first
  // byte.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
  if (file == nullptr) {
    if (fd >= 0) ::close(fd);
    error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  bool written = write(file);
  // fclose flushes the file, so a write error that only shows on flush also fails. It runs even
  // when the write failed, so the descriptor is always released.
  written = (std::fclose(file) == 0) && written;
  // rename replaces `path` in one step: a reader sees either the old file or the complete new one.
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    error = OpenSslError("cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<TlsContext> TlsContext::Load(const std::string& cert_file,
                                             const std::string& key_file, std::string& error) {
  std::unique_ptr<TlsContext> context(new TlsContext());
  context->ctx_ = SSL_CTX_new(TLS_server_method());
  SSL_CTX* ctx = context->ctx_;
  if (ctx == nullptr) {
    error = OpenSslError("cannot set up TLS");
    return nullptr;
  }
  // A client that offers nothing newer than TLS 1.2 fails the handshake.
  SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
  // A client that closes without TLS's closing message has simply gone, as on a
  // plain connection. Writes may be partial and retried from a moved buffer, as
  // non-blocking sockets need.
  SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (SSL_CTX_use_certificate_chain_file(ctx, cert_file.c_str()) != 1) {
    error = OpenSslError("cannot read the TLS certificate " + cert_file);
    return nullptr;
  }
  if (SSL_CTX_use_PrivateKey_file(ctx, key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
    error = OpenSslError("cannot read the TLS key " + key_file);
    return nullptr;
  }
  // A key that does not match the certificate's public key fails here at load, not at the first
  // handshake.
  if (SSL_CTX_check_private_key(ctx) != 1) {
    error = OpenSslError("the TLS key " + key_file + " does not belong to " + cert_file);
    return nullptr;
  }
  // The fingerprint is that of the leaf certificate, the first one in the chain file.
  context->fingerprint_ = Fingerprint(SSL_CTX_get0_certificate(ctx));
  return context;
}

TlsContext::~TlsContext() {
  SSL_CTX_free(ctx_);
}

// The SSL object takes the single BIO for both directions, so SSL_free releases it. When the BIO
// cannot be made, the SSL object is freed here, because the destructor does not run after a
// constructor throws. With the accept state set, the handshake happens inside the first Read or
// Write.
TlsStream::TlsStream(const TlsContext& context, int fd) : ssl_(SSL_new(context.native())) {
  if (ssl_ == nullptr) throw std::bad_alloc();
  BIO* bio = tlsbio::NewSocketBio(fd, true);
  if (bio == nullptr) {
    SSL_free(ssl_);
    throw std::bad_alloc();
  }
  SSL_set_bio(ssl_, bio, bio);
  SSL_set_accept_state(ssl_);
}

TlsStream::~TlsStream() {
  // No closing message: the socket is closed right after, whatever state it is in.
  SSL_free(ssl_);
}

// Returns n when n > 0. WANT_READ or WANT_WRITE gives -1 with `want` set; a Write may need to wait
// for a read during the handshake, so the caller must wait on `want` and not on the direction of
// its own call. ZERO_RETURN (a closing message) gives 0. SYSCALL gives -2, with the errno text, or
// "connection closed" when errno stayed 0. Every other code gives -2.
ssize_t TlsStream::Result(int n, Want& want) {
  want = Want::kNothing;
  if (n > 0) return n;
  int code = SSL_get_error(ssl_, n);
  switch (code) {
    case SSL_ERROR_WANT_READ:
      want = Want::kRead;
      return -1;
    case SSL_ERROR_WANT_WRITE:
      want = Want::kWrite;
      return -1;
    case SSL_ERROR_ZERO_RETURN:
      return 0;
    case SSL_ERROR_SYSCALL:
      error_ = OpenSslError(errno != 0 ? std::string("TLS: ") + std::strerror(errno)
                                       : std::string("TLS: connection closed"));
      return -2;
    default:
      error_ = OpenSslError("TLS failed");
      return -2;
  }
}

ssize_t TlsStream::Read(char* data, size_t capacity, Want& want) {
  // SSL_get_error and the errno test in Result read these. Values left from an earlier call would
  // misclassify this one.
  ERR_clear_error();
  errno = 0;
  // SSL_read takes an int, so the capacity is capped at INT32_MAX; a larger buffer just gets a
  // short read.
  return Result(SSL_read(ssl_, data, static_cast<int>(std::min<size_t>(capacity, INT32_MAX))), want);
}

ssize_t TlsStream::Write(const char* data, size_t size, Want& want) {
  ERR_clear_error();
  errno = 0;
  return Result(SSL_write(ssl_, data, static_cast<int>(std::min<size_t>(size, INT32_MAX))), want);
}

// SSL_pending counts bytes already decrypted. A loop that polls only the socket must check this
// first, or those bytes wait until more data reaches the socket.
bool TlsStream::HasBuffered() const {
  return SSL_pending(ssl_) > 0;
}

bool GenerateSelfSigned(const std::string& dir, std::string& fingerprint, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "cannot create the folder " + dir;
    return false;
  }
  // The key is an EC key on the P-256 curve.
  KeyPtr key(EVP_EC_gen("P-256"));
  X509Ptr cert(X509_new());
  if (!key || !cert) {
    error = OpenSslError("cannot make a key");
    return false;
  }
  char host[256] = {};
  // The last byte of the zeroed buffer is never passed to gethostname, so a truncated name stays
  // terminated. A failed or empty name becomes "localhost".
  if (gethostname(host, sizeof(host) - 1) != 0 || host[0] == '\0') std::strcpy(host, "localhost");
  unsigned char serial[16];
  RAND_bytes(serial, sizeof(serial));
  // DER integers are signed, so clearing the top bit of the first byte keeps the 128-bit
  // big-endian serial positive.
  serial[0] &= 0x7F;  // a positive serial number
  BIGNUM* number = BN_bin2bn(serial, sizeof(serial), nullptr);
  bool made = number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
  BN_free(number);
  X509_NAME* name = X509_get_subject_name(cert.get());
  // The names a client may dial: this computer's host name, localhost and the loopback address.
  // The handshake's host name check compares against these.
  std::string alt = std::string("DNS:") + host + ",DNS:localhost,IP:127.0.0.1";
  // Version value 2 means X.509 v3 (the count starts at 0). notBefore is set one hour back to
  // allow for a client clock that runs behind. notAfter is 10×365×24×3600 = 315,360,000 s ahead.
  // The && chain stops at the first step that fails.
  made = made && X509_set_version(cert.get(), 2) == 1 &&
         X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr &&
         X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600) != nullptr &&
         X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char*>(host), -1, -1, 0) == 1 &&
         X509_set_issuer_name(cert.get(), name) == 1 &&
         X509_set_pubkey(cert.get(), key.get()) == 1 &&
         AddExtension(cert.get(), NID_subject_alt_name, alt.c_str()) &&
         AddExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE") &&
         AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") &&
         X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
  if (!made) {
    error = OpenSslError("cannot make the certificate");
    return false;
  }
  std::string base = dir + "/QorvServer";
  // The key file is readable by its owner only, while the certificate (727) is 0644 so that others
  // can read it to pin or trust it.
  if (!WritePem(base + ".key", 0600, [&](FILE* f) {
        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
      }, error)) {
    return false;
  }
  if (!WritePem(base + ".crt", 0644, [&](FILE* f) { return PEM_write_X509(f, cert.get()) == 1; },
                error)) {
    return false;
  }
  // `fingerprint` is set only when both files were written.
  fingerprint = Fingerprint(cert.get());
  return true;
}

}  // namespace qorv::server
