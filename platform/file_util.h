// Whole-file reads and locked, atomic file updates used by the registry hives and the
// profile files: a reader never sees half a write, and two writers (threads or
// processes) never lose each other's change.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Reads a local file whole. False (with errno set) when it cannot be read.
bool ReadWholeFile(const std::string& localPath, std::string& out);

// Decides the new contents of a file from its current ones: `existed` tells whether
// the file was there. Returns false to leave the file as it is.
using FileUpdate = std::function<bool(const std::string& current, bool existed, std::string& next)>;

// Runs `update` under an exclusive lock and replaces the file with its result (temp
// file in the same folder, fsync, rename). The lock is taken on `lockPath`, or when
// that is empty on the file itself (re-checked after locking, since a rename by
// another writer replaces the locked file). Missing folders are created. Returns a
// Windows error code: 0 success, 5 when the file cannot be written.
int UpdateFileLocked(const std::string& localPath, const std::string& lockPath,
                     const FileUpdate& update);

}  // namespace platform
