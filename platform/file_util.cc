#include "platform/file_util.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/paths.h"
#include "platform/side_file.h"

namespace platform {
namespace {

bool SameFile(int fd, const std::string& path) {
  struct stat locked, current;
  return fstat(fd, &locked) == 0 && stat(path.c_str(), &current) == 0 &&
         locked.st_dev == current.st_dev && locked.st_ino == current.st_ino;
}

int LockFd(int fd) {
  return RetryOnEintr([fd] { return flock(fd, LOCK_EX); }) == 0 ? 0 : ErrorFromErrno(errno);
}

// Writes `data` to a side file beside `path` and renames it over `path`.
int ReplaceFile(const std::string& path, std::string_view data, mode_t mode) {
  std::string temp;
  UniqueFd file = CreateSideFile(path, "tmp", temp, 0600);
  if (!file.ok()) return kErrorAccessDenied;
  bool ok = WriteAll(file.get(), data) && fchmod(file.get(), mode) == 0 && fsync(file.get()) == 0;
  ok = file.Close() && ok;
  if (!ok || !RenameInto(temp, path, true)) {
    int err = errno;
    unlink(temp.c_str());
    return err == ENOSPC ? kErrorDiskFull : kErrorAccessDenied;
  }
  // Make the rename itself durable.
  std::string folder = DirName(path);
  SyncFile(folder.empty() ? "." : folder);
  return 0;
}

}  // namespace

bool ReadWholeFile(const std::string& localPath, std::string& out) {
  UniqueFd file(open(localPath.c_str(), O_RDONLY | O_CLOEXEC));
  return file.ok() && ReadToEnd(file.get(), out);
}

int UpdateFileLocked(const std::string& localPath, const std::string& lockPath,
                     const FileUpdate& update) {
  std::string folder = DirName(localPath);
  if (!folder.empty() && !CreateFolders(folder)) return kErrorAccessDenied;

  UniqueFd lock;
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
    if (existed && !ReadToEnd(lock.get(), current)) return ErrorFromErrno(errno);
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
