/*
 * Builds an OpenSSL source/sink BIO whose reads and writes go straight to a socket. NewSocketBio
 * packs the socket and the non-blocking flag into the BIO's data pointer, and Fd and NonBlocking
 * unpack them on each call. Write and Read repeat a call that a signal interrupted, then pass the
 * result to Finish, which decides whether OpenSSL may retry. The method table is built once, on
 * first use, and every BIO shares it.
 */
#include "transport/tlsbio/socket_bio.h"

#include <openssl/bio.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>

namespace tlsbio {
namespace {

// The BIO's data: the socket, and bit 32 set when it is non-blocking.
int Fd(BIO* bio) {
  // The low 32 bits hold the socket: for socket 7, non-blocking, the data is 0x100000007 and this
  // gives 7.
  return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)) & 0xFFFFFFFF);
}
bool NonBlocking(BIO* bio) {
  return (reinterpret_cast<intptr_t>(BIO_get_data(bio)) >> 32) != 0;
}

int Finish(BIO* bio, ssize_t n, bool write) {
  // Cleared first, so a retry flag left by an earlier call cannot make this failure look
  // retryable.
  BIO_clear_retry_flags(bio);
  if (n < 0 && NonBlocking(bio) && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    if (write) {
      BIO_set_retry_write(bio);
    } else {
      BIO_set_retry_read(bio);
    }
  }
  return static_cast<int>(n);
}

int Write(BIO* bio, const char* data, int size) {
  ssize_t n;
  do {
    n = ::send(Fd(bio), data, static_cast<size_t>(size), MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return Finish(bio, n, true);
}

int Read(BIO* bio, char* data, int size) {
  ssize_t n;
  do {
    n = ::recv(Fd(bio), data, static_cast<size_t>(size), 0);
  } while (n < 0 && errno == EINTR);
  return Finish(bio, n, false);
}

long Ctrl(BIO*, int command, long, void*) {
  // Writes are not buffered, so a flush has nothing to do and reports success; every other control
  // is answered 0.
  return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int Create(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

BIO_METHOD* Method() {
  static BIO_METHOD* method = [] {
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "qorv socket");
    if (m == nullptr) return m;
    BIO_meth_set_write(m, Write);
    BIO_meth_set_read(m, Read);
    BIO_meth_set_ctrl(m, Ctrl);
    BIO_meth_set_create(m, Create);
    return m;
  }();
  return method;
}

}  // namespace

BIO* NewSocketBio(int fd, bool nonBlocking) {
  BIO_METHOD* method = Method();
  BIO* bio = method != nullptr ? BIO_new(method) : nullptr;
  if (bio == nullptr) return nullptr;
  // The cast to uint32_t keeps a negative descriptor from sign-extending into bit 32, the flag
  // bit.
  intptr_t data = static_cast<intptr_t>(static_cast<uint32_t>(fd)) |
                  (static_cast<intptr_t>(nonBlocking ? 1 : 0) << 32);
  BIO_set_data(bio, reinterpret_cast<void*>(data));
  return bio;
}

}  // namespace tlsbio
