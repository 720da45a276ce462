// Confining file names that arrive from clients to the server's data folder. A client
// names a file or folder relative to the data folder, with "\" or "/" between the
// parts; anything that could leave the folder (a "..", an absolute path, a drive
// letter, a stream name, a control character) is refused before any file is touched.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qorv::server {

// The normalised relative form of `clientPath` ("a\b/./c" gives "a/b/c"; "" and "."
// give ""), or nullopt when the path is absolute, names a drive ("C:"), holds a ".."
// part, a ':' or a character below 0x20.
std::optional<std::string> NormaliseClientPath(std::string_view clientPath);

// `dataFolder` joined with the normalised `clientPath`, or nullopt. A `clientPath`
// that begins with the data folder's own path (either separator) is taken relative
// to it. Nullopt when the path is
// refused (as above) or when an existing part of it is a symbolic link that resolves
// outside `dataFolder`.
std::optional<std::string> ConfinedPath(const std::string& dataFolder, std::string_view clientPath);

// True when `path` (which need not exist) resolves, links followed, to `dataFolder`
// or a name below it.
bool IsInsideFolder(const std::string& dataFolder, const std::string& path);

// The text a client is shown for a path inside the data folder: its relative form
// with "\" between the parts ("" for the data folder itself).
std::string ClientPathText(std::string_view relative);

// The error text for a refused path.
std::string RefusedPathText(std::string_view clientPath);

}  // namespace qorv::server
