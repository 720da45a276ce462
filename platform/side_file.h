// Files written beside their final name: under a side name of their own, flushed to
// the disk, and only then renamed into place, so neither a second writer, a crash nor
// a full disk leaves a partial file under the real name.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/fd.h"

namespace platform {

// "<path>.<tag>-<pid>-<n>": a name beside `path` that no other writer of this process
// (nor of another process) is given.
std::string SideName(const std::string& path, std::string_view tag);

// Creates a new, empty file under a side name of `path` (see SideName) for writing,
// with `mode` (less the umask), and puts its name in `side`. A name taken by a piece
// an earlier process left is passed over. The descriptor, not ok (errno set) on
// failure.
UniqueFd CreateSideFile(const std::string& path, std::string_view tag, std::string& side,
                        mode_t mode = 0666);

// Flushes every file and folder below `folder`, and `folder` itself, to the disk:
// before a copy replaces the original, so a crash cannot leave empty files in its
// place. Links are not followed. False (errno set) on the first failure.
bool SyncTree(const std::string& folder);

// Writes `text` to `path` through a side file. Without `replace` an existing file,
// even one that appears meanwhile, is kept and the write fails. False with `error`
// set (the side file removed) on failure.
bool WriteFileInPlace(const std::string& path, std::string_view text, bool replace,
                      std::string& error);

// Renames `from` to `to`; without `replace` fails (errno EEXIST) when `to` exists.
bool RenameInto(const std::string& from, const std::string& to, bool replace);

}  // namespace platform
