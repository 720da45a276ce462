/*
 * Implements the descriptor helpers: how UniqueFd closes what it holds, and the loops that retry
 * calls interrupted by a signal and keep reading or writing until the whole buffer is handled or
 * an error stops them.
 */
#include "platform/fd.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) {
    // close() can overwrite errno, so it is saved and restored; a caller that resets after a
    // failed call still reads that call's error.
    int saved = errno;
    ::close(fd_);
    errno = saved;
  }
  fd_ = fd;
}

bool UniqueFd::Close() {
  int fd = Release();
  return fd < 0 || ::close(fd) == 0;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = RetryOnEintr([&] { return ::write(fd, next, size); });
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;  // no progress and no error: do not spin
      return false;
    }
    next += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadToEnd(int fd, std::string& out) {
  out.clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = RetryOnEintr([&] { return ::read(fd, buffer, sizeof buffer); });
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

bool SyncFile(const std::string& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return file.ok() && ::fsync(file.get()) == 0;
}

}  // namespace platform
