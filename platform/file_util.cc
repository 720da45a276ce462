#include "platform/file_util.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/errors.h"
#include "platform/paths.h"

namespace platform {
namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }
  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

bool ReadFd(int fd, std::string& out) {
  out.clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool SameFile(int fd, const std::string& path) {
  struct stat locked, current;
  return fstat(fd, &locked) == 0 && stat(path.c_str(), &current) == 0 &&
         locked.st_dev == current.st_dev && locked.st_ino == current.st_ino;
}

int LockFd(int fd) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return ErrorFromErrno(errno);
  }
  return 0;
}

// Writes `data` to a temp file beside `path` and renames it over `path`.
int ReplaceFile(const std::string& path, std::string_view data, mode_t mode) {
  static std::atomic<unsigned> counter{0};
  std::string temp = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
  Fd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) return kErrorAccessDenied;
  bool ok = WriteAll(fd.get(), data) && fchmod(fd.get(), mode) == 0 && fsync(fd.get()) == 0;
  int err = errno;
  fd.Reset();
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    if (ok) err = errno;
    unlink(temp.c_str());
    return err == ENOSPC ? kErrorDiskFull : kErrorAccessDenied;
  }
  // Make the rename itself durable.
  Fd folder(open(DirName(path).empty() ? "." : DirName(path).c_str(),
                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) fsync(folder.get());
  return 0;
}

}  // namespace

bool ReadWholeFile(const std::string& localPath, std::string& out) {
  Fd fd(open(localPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  return ReadFd(fd.get(), out);
}

int UpdateFileLocked(const std::string& localPath, const std::string& lockPath,
                     const FileUpdate& update) {
  std::string folder = DirName(localPath);
  if (!folder.empty() && !CreateFolders(folder)) return kErrorAccessDenied;

  Fd lock;
  bool createdByUs = false;
  if (!lockPath.empty()) {
    lock.Reset(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (lock.get() < 0) return kErrorAccessDenied;
    if (int err = LockFd(lock.get())) return err;
  } else {
    // Lock the file itself; a writer that renamed a new file over it meanwhile
    // leaves us holding a lock on the old one, so check and try again.
    for (int attempt = 0;; ++attempt) {
      createdByUs = false;
      int fd = open(localPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        createdByUs = true;
      } else if (errno == EEXIST) {
        fd = open(localPath.c_str(), O_RDONLY | O_CLOEXEC);
      }
      if (fd < 0) {
        // Gone between the two opens: another writer is renaming; try again.
        if (errno == ENOENT && attempt < 1000) continue;
        return kErrorAccessDenied;
      }
      lock.Reset(fd);
      if (int err = LockFd(lock.get())) return err;
      if (SameFile(lock.get(), localPath)) break;
      if (attempt > 1000) return kErrorSharingViolation;
    }
  }

  std::string current;
  bool existed = false;
  if (lockPath.empty()) {
    existed = !createdByUs;
    if (existed && !ReadFd(lock.get(), current)) return ErrorFromErrno(errno);
  } else if (ReadWholeFile(localPath, current)) {
    existed = true;
  } else if (errno != ENOENT) {
    return ErrorFromErrno(errno);
  }

  std::string next;
  if (!update(current, existed, next)) {
    // Nothing to write: do not leave behind the empty file we created to lock.
    if (createdByUs) unlink(localPath.c_str());
    return 0;
  }
  // The new file keeps the permissions of the one it replaces.
  struct stat st;
  mode_t mode = 0644;
  if (existed && stat(localPath.c_str(), &st) == 0) mode = st.st_mode & 07777;
  int err = ReplaceFile(localPath, next, mode);
  if (err != 0 && createdByUs) unlink(localPath.c_str());
  return err;
}

}  // namespace platform
