// An OpenSSL BIO over a socket that never raises SIGPIPE (send with MSG_NOSIGNAL):
// a library or server must not be ended by a peer that went away. Shared by the
// transport's TLS channel and QorvServer's TLS port.
#pragma once

typedef struct bio_st BIO;

namespace tlsbio {

// A new BIO reading and writing socket `fd` (not owned, never closed by it). A read
// or write on a non-blocking socket that would block asks to be retried; every
// other failure, a receive time-out of a blocking socket included, is final.
// Null when OpenSSL is out of memory.
BIO* NewSocketBio(int fd, bool nonBlocking);

}  // namespace tlsbio
