#include "platform/side_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace platform {

std::string SideName(const std::string& path, std::string_view tag) {
  static std::atomic<unsigned> counter{0};
  std::string name = path + ".";
  name += tag;
  return name + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
}

UniqueFd CreateSideFile(const std::string& path, std::string_view tag, std::string& side,
                        mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    side = SideName(path, tag);
    UniqueFd file(::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (file.ok() || errno != EEXIST) return file;  // EEXIST: a piece left by an earlier process
  }
  return UniqueFd();
}

bool SyncTree(const std::string& folder) {
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; it != end;
       it.increment(ec)) {
    if (ec) break;
    std::error_code type_error;
    if (it->is_symlink(type_error)) continue;
    if (!SyncFile(it->path().string())) return false;
  }
  if (ec) {
    errno = ec.value();
    return false;
  }
  return SyncFile(folder);
}

bool RenameInto(const std::string& from, const std::string& to, bool replace) {
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  // File systems without the flag: a hard link is refused as well when the name exists.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // Folders cannot be linked: the best left is to look first.
  if (::access(to.c_str(), F_OK) == 0 || errno != ENOENT) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool WriteFileInPlace(const std::string& path, std::string_view text, bool replace,
                      std::string& error) {
  std::string side;
  UniqueFd file = CreateSideFile(path, "writing", side);
  if (!file.ok()) {
    error = std::strerror(errno);
    return false;
  }
  // A full disk may only show when the data is flushed or the file closed.
  bool ok = WriteAll(file.get(), text) && ::fsync(file.get()) == 0;
  ok = file.Close() && ok;
  ok = ok && RenameInto(side, path, replace);
  if (!ok) {
    error = errno == EEXIST ? "the file already exists" : std::strerror(errno);
    ::unlink(side.c_str());
  }
  return ok;
}

}  // namespace platform
