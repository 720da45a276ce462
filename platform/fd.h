// File descriptors: one owner that closes them, the retry of a call that a signal
// interrupted, and the loops that read or write a whole buffer.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Owns one descriptor and closes it when destroyed or given another. -1 is none.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes the descriptor held (errno kept) and takes `fd` in its place.
  void Reset(int fd = -1);
  // Closes the descriptor and says whether close() succeeded: a full disk may show
  // only there. True when none was held.
  bool Close();
  // Gives up ownership without closing.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Calls `call` again for as long as it fails with EINTR; its last result.
template <typename Call>
auto RetryOnEintr(Call call) {
  for (;;) {
    auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

// Writes all `size` bytes. False (errno set) when the descriptor takes no more.
bool WriteAll(int fd, const void* data, size_t size);
inline bool WriteAll(int fd, std::string_view data) {
  return WriteAll(fd, data.data(), data.size());
}

// Reads from the descriptor to its end into `out` (replacing what it held). False
// (errno set) on a read error.
bool ReadToEnd(int fd, std::string& out);

// Flushes the data of the file (or the entries of the folder) at `path` to the disk.
// False (errno set) on failure.
bool SyncFile(const std::string& path);

}  // namespace platform
